#pragma once

#include <QPainterPath>

namespace gf {

// The tile outline at (x, y), w × h, whose corners are quadratic curves of size r (not circular
// arcs): a new path, closed, neither filled nor stroked. QPainter has no current path, so the
// path is the result.
QPainterPath traceRoundedRect(qreal x, qreal y, qreal w, qreal h, qreal r);

// A rectangle with circular corners of radius r, the rounded box of the highlight artwork. A
// radius larger than half a side is reduced to it, as a canvas does.
QPainterPath roundedBoxPath(const QRectF &rect, qreal r);

} // namespace gf
