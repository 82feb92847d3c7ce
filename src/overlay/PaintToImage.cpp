/*
 * Makes a premultiplied ARGB image filled with the background, runs the callback on a painter over
 * it, and returns the image.
 */
#include "overlay/PaintToImage.h"

#include <QPainter>

namespace gf {

QImage paintToImage(QSize size, const std::function<void(QPainter &)> &paint, const QColor &background)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image;
}

} // namespace gf
