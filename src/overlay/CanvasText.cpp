#include "overlay/CanvasText.h"

#include "overlay/Fonts.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

// Qt's font engines work in whole pixels: a font asked for 11.7 px is rasterised at 12. The exact
// size is kept in the QFont (as points) and reached by drawing a whole-pixel face scaled down to
// it, which unhinted outlines allow without changing their shapes.
struct ExactFont
{
    QFont face;      // whole-pixel face
    qreal factor;    // requested size ÷ face size
    QFontMetricsF metrics;
};

ExactFont exactFont(const QFont &font, const QPaintDevice *device)
{
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    const qreal wanted = font.pointSizeF() > 0 ? font.pointSizeF() * dpi / 72.0 : qreal(font.pixelSize());
    QFont face = font;
    const int whole = std::max(1, int(std::ceil(wanted)));
    face.setPixelSize(whole);
    return {face, wanted / whole, QFontMetricsF(face, device)};
}

struct Placement
{
    QPointF origin; // start of the text on its alphabetic baseline
    qreal width;
};

Placement place(const ExactFont &font, const QString &text, qreal x, qreal y, TextAlign align, TextBaseline baseline)
{
    const qreal width = font.metrics.horizontalAdvance(text) * font.factor;
    qreal left = x;
    if (align == TextAlign::Center)
        left = x - width / 2;
    else if (align == TextAlign::Right)
        left = x - width;
    qreal base = y;
    if (baseline == TextBaseline::Middle)
        base = y + (font.metrics.ascent() - font.metrics.descent()) * font.factor / 2;
    return {{left, base}, width};
}

} // namespace

QFont canvasFont(int weight, qreal pixelSize, const QPaintDevice *device)
{
    loadInterfaceFonts();
    QFont font(interfaceFontFamily());
    // QFont keeps pixel sizes as integers but point sizes as reals; going through the device's
    // resolution keeps sizes such as 11.7 px exact.
    const int dpi = device ? device->logicalDpiY() : 96;
    font.setPointSizeF(pixelSize * 72.0 / (dpi > 0 ? dpi : 96));
    font.setWeight(QFont::Weight(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

qreal canvasTextWidth(const QFont &font, const QString &text, const QPaintDevice *device)
{
    const ExactFont exact = exactFont(font, device);
    return exact.metrics.horizontalAdvance(text) * exact.factor;
}

void drawCanvasText(QPainter &painter, const QString &text, qreal x, qreal y, const QColor &color,
                    TextAlign align, TextBaseline baseline)
{
    if (text.isEmpty())
        return;
    const QFont font = painter.font();
    const ExactFont exact = exactFont(font, painter.device());
    if (!(exact.factor > 0) || !std::isfinite(exact.factor))
        return; // a size of zero or less draws nothing, as on a canvas
    const Placement at = place(exact, text, x, y, align, baseline);
    const QPen pen = painter.pen();
    const QTransform transform = painter.transform();
    painter.setPen(color);
    painter.setFont(exact.face);
    painter.translate(at.origin);
    painter.scale(exact.factor, exact.factor);
    painter.drawText(QPointF(0, 0), text);
    painter.setTransform(transform);
    painter.setFont(font);
    painter.setPen(pen);
}

QRectF canvasTextBounds(const QFont &font, const QString &text, qreal x, qreal y, TextAlign align,
                        TextBaseline baseline, const QPaintDevice *device)
{
    const ExactFont exact = exactFont(font, device);
    const Placement at = place(exact, text, x, y, align, baseline);
    const qreal ascent = exact.metrics.ascent() * exact.factor;
    const qreal descent = exact.metrics.descent() * exact.factor;
    const QRectF line(at.origin.x(), at.origin.y() - ascent, at.width, ascent + descent);
    const QRectF ink = exact.metrics.boundingRect(text);
    const QRectF inked(at.origin + ink.topLeft() * exact.factor, ink.size() * exact.factor);
    // Glyphs may ink outside their advance (bearings, overshoot); a little slack costs nothing.
    const qreal slack = (ascent + descent) * 0.25 + 1;
    return line.united(inked).adjusted(-slack, -slack, slack, slack);
}

} // namespace gf
