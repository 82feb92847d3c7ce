#pragma once

#include <QFont>
#include <QString>

class QColor;
class QPainter;
class QPaintDevice;

namespace gf {

// Text drawn the way the artwork is specified: a weight (400, 700, 800 or 900), an unrounded
// pixel size, a horizontal alignment about x and a baseline at y.
enum class TextAlign { Left, Center, Right };
enum class TextBaseline {
    Alphabetic, // y is the alphabetic baseline
    Middle,     // y is the middle of the font's line box (ascent to descent)
};

// The compiled-in Inter at `weight` and `pixelSize` pixels of `device` (fractions kept), unhinted
// so that advances scale exactly with the size. Loads the fonts on first use; needs a
// QGuiApplication. Callable from any thread.
QFont canvasFont(int weight, qreal pixelSize, const QPaintDevice *device);

// Advance width of `text` in `font` on `device`, in the painter's user units.
qreal canvasTextWidth(const QFont &font, const QString &text, const QPaintDevice *device);

// Draws `text` in the painter's current font, filled with `color`, aligned about (x, y).
// Leaves the painter's pen as it was.
void drawCanvasText(QPainter &painter, const QString &text, qreal x, qreal y, const QColor &color,
                    TextAlign align = TextAlign::Left, TextBaseline baseline = TextBaseline::Alphabetic);

// The rectangle that drawCanvasText would ink at most, for shadows and dirty regions.
QRectF canvasTextBounds(const QFont &font, const QString &text, qreal x, qreal y, TextAlign align,
                        TextBaseline baseline, const QPaintDevice *device);

} // namespace gf
