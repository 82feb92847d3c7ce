#include "overlay/CanvasText.h"

#include "overlay/Fonts.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace gf {

namespace {

// Where the text starts and where its alphabetic baseline lies, for an anchor at (x, y).
QPointF textOrigin(const QFontMetricsF &metrics, const QString &text, qreal x, qreal y, TextAlign align,
                   TextBaseline baseline)
{
    qreal left = x;
    if (align != TextAlign::Left) {
        const qreal width = metrics.horizontalAdvance(text);
        left = align == TextAlign::Center ? x - width / 2 : x - width;
    }
    qreal base = y;
    if (baseline == TextBaseline::Middle)
        base = y + (metrics.ascent() - metrics.descent()) / 2;
    return {left, base};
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
    return QFontMetricsF(font, device).horizontalAdvance(text);
}

void drawCanvasText(QPainter &painter, const QString &text, qreal x, qreal y, const QColor &color,
                    TextAlign align, TextBaseline baseline)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF metrics(painter.font(), painter.device());
    const QPen pen = painter.pen();
    painter.setPen(color);
    painter.drawText(textOrigin(metrics, text, x, y, align, baseline), text);
    painter.setPen(pen);
}

QRectF canvasTextBounds(const QFont &font, const QString &text, qreal x, qreal y, TextAlign align,
                        TextBaseline baseline, const QPaintDevice *device)
{
    const QFontMetricsF metrics(font, device);
    const QPointF origin = textOrigin(metrics, text, x, y, align, baseline);
    const QRectF line(origin.x(), origin.y() - metrics.ascent(), metrics.horizontalAdvance(text),
                      metrics.ascent() + metrics.descent());
    // Glyphs may ink outside their advance (bearings, overshoot); a little slack costs nothing.
    const qreal slack = metrics.height() * 0.25 + 1;
    return line.united(metrics.boundingRect(text).translated(origin)).adjusted(-slack, -slack, slack, slack);
}

} // namespace gf
