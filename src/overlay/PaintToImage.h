#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include <functional>

class QPainter;

namespace gf {

// Runs one drawing on a fresh `size` image (Format_ARGB32_Premultiplied, filled with
// `background`) and returns it: how tests and the command line turn any of the overlay drawings
// into a picture that QImage::save writes as PNG. Any thread.
QImage paintToImage(QSize size, const std::function<void(QPainter &)> &paint,
                    const QColor &background = Qt::transparent);

} // namespace gf
