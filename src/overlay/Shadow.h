#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

namespace gf {

// A shadow the way a 2D canvas makes one: the drawn shape's alpha, tinted with `color`, blurred
// by a Gaussian of standard deviation blur ÷ 2 and laid under the shape, moved by `offset`.
// Blur and offset are in device pixels, untouched by the painter's transform, and the shadow
// takes the painter's opacity like the shape does. Device pixels are the painter's combined
// transform's units: surfaces with a device-pixel ratio other than 1 are not supported.
//
// `paint` draws the shape on the painter it is handed; it is called twice, once into a small
// mask of the shape's padded bounding box (opacity 1) and once onto `painter`. `bounds` is the
// shape's extent in the painter's user units. Large blurs are computed at a reduced resolution,
// which a Gaussian of that width cannot tell apart. Keeps nothing between calls; any thread.
void paintWithShadow(QPainter &painter, const QRectF &bounds, const QColor &color, qreal blur,
                     const std::function<void(QPainter &)> &paint, QPointF offset = {});

// The same in two steps, for callers that keep a shadow which stays the same from frame to
// frame: the blurred, tinted picture (device pixels, independent of the painter's opacity) and
// laying it under the painter's opacity and clip. A null layer means no shadow to lay.
struct ShadowLayer
{
    QImage image;  // premultiplied
    QRectF target; // device rectangle the image is stretched over
    bool isNull() const { return image.isNull(); }
};
ShadowLayer renderShadow(const QPainter &painter, const QRectF &bounds, const QColor &color, qreal blur,
                         const std::function<void(QPainter &)> &paint, QPointF offset = {});
void paintShadow(QPainter &painter, const ShadowLayer &shadow);

} // namespace gf
