/*
 * Builds rounded-rectangle outlines as new paths. One path traces quadratic-curve corners edge by
 * edge and does not clamp r. The other uses circular corners from addRoundedRect after clamping
 * the radius.
 */
#include "overlay/RoundedRect.h"

#include <algorithm>

namespace gf {

QPainterPath traceRoundedRect(qreal x, qreal y, qreal w, qreal h, qreal r)
{
    QPainterPath path;
    path.moveTo(x + r, y);
    path.lineTo(x + w - r, y);
    path.quadTo(x + w, y, x + w, y + r);
    path.lineTo(x + w, y + h - r);
    path.quadTo(x + w, y + h, x + w - r, y + h);
    path.lineTo(x + r, y + h);
    path.quadTo(x, y + h, x, y + h - r);
    path.lineTo(x, y + r);
    path.quadTo(x, y, x + r, y);
    path.closeSubpath();
    return path;
}

QPainterPath roundedBoxPath(const QRectF &rect, qreal r)
{
    // Holds the radius between 0 and half the shorter side; for example, a 40 × 20 rectangle with
    // r = 15 gets radius 10.
    const qreal radius = std::clamp(r, qreal(0), std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace gf
