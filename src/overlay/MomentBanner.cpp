#include "overlay/MomentBanner.h"

#include "overlay/CanvasText.h"
#include "overlay/PainterSaver.h"
#include "overlay/RoundedRect.h"
#include "overlay/Shadow.h"

#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <utility>

namespace gf {

namespace {

// A lightning bolt that fills the place of a "⚡" glyph of pixel size f whose text is centred on
// x with its alphabetic baseline at y: about 0.8 f wide and 0.9 f high, standing where an emoji
// glyph of that size stands (its middle 0.35 f above the baseline).
QPainterPath boltPath(qreal x, qreal baseline, qreal f)
{
    // On an 18 × 20 grid: from the top right, down to the left, across, and down to the tip.
    static constexpr std::array<std::array<qreal, 2>, 6> outline{{
        {10, 0}, {0, 12}, {9, 12}, {8, 20}, {18, 8}, {9, 8},
    }};
    const qreal unit = 0.9 * f / 20;
    const qreal left = x - 9 * unit;
    const qreal top = baseline - 0.35 * f - 10 * unit;
    QPainterPath path;
    path.moveTo(left + outline[0][0] * unit, top + outline[0][1] * unit);
    for (std::size_t i = 1; i < outline.size(); ++i)
        path.lineTo(left + outline[i][0] * unit, top + outline[i][1] * unit);
    path.closeSubpath();
    return path;
}

// The three glow passes: a faint black fill of the box under an accent shadow, widest first.
void paintGlow(QPainter &p, const QRectF &box, const QPainterPath &outline, const QColor &accent, qreal s, qreal k)
{
    for (int i = 2; i >= 0; --i) {
        const QColor fill = QColor::fromRgbF(0, 0, 0, 0.1f - 0.02f * float(i));
        paintWithShadow(p, box, accent, (20 + 15 * i) * s * k, [&](QPainter &q) { q.fillPath(outline, fill); });
    }
}

// The glow of a fully opaque banner is the same picture on every frame of its hold, and the
// blurs are most of the banner's cost; it is kept as a device-space layer, keyed by everything
// that shapes it (device transform, box, scale, pop, accent). Composited at full opacity the
// layer gives exactly what the passes would; while fading, the passes are drawn directly.
class GlowCache
{
public:
    struct Layer
    {
        QImage image;
        QPoint origin; // device position of the image's top-left pixel
    };

    static Layer get(const QTransform &toDevice, const QRectF &box, const QPainterPath &outline, const QColor &accent,
                     qreal s, qreal k)
    {
        const QRgba64 rgba = accent.rgba64();
        const Key key{toDevice.m11(), toDevice.m12(), toDevice.m13(), toDevice.m21(), toDevice.m22(),
                      toDevice.m23(), toDevice.m31(), toDevice.m32(), toDevice.m33(), box.x(), box.y(),
                      box.width(), box.height(), s, k, double(rgba.red()), double(rgba.green()),
                      double(rgba.blue()), double(rgba.alpha())};
        static QMutex mutex;
        static std::deque<std::pair<Key, Layer>> layers; // most recently used first
        {
            QMutexLocker lock(&mutex);
            for (auto it = layers.begin(); it != layers.end(); ++it) {
                if (it->first == key) {
                    auto entry = *it;
                    layers.erase(it);
                    layers.push_front(entry);
                    return entry.second;
                }
            }
        }
        // Rendered outside the lock: two threads racing for the same key only do the work twice.
        Layer layer = render(toDevice, box, outline, accent, s, k);
        QMutexLocker lock(&mutex);
        layers.emplace_front(key, layer);
        if (layers.size() > kCapacity)
            layers.pop_back();
        return layer;
    }

private:
    using Key = std::array<double, 19>;
    static constexpr std::size_t kCapacity = 4; // a few banners of one export, a few views

    static Layer render(const QTransform &toDevice, const QRectF &box, const QPainterPath &outline,
                        const QColor &accent, qreal s, qreal k)
    {
        const double reach = std::ceil(3 * 50 * s * k / 2) + 4; // three deviations of the widest blur
        const QRect area = toDevice.mapRect(box).adjusted(-reach, -reach, reach, reach).toAlignedRect();
        Layer layer{QImage(area.size(), QImage::Format_ARGB32_Premultiplied), area.topLeft()};
        layer.image.fill(Qt::transparent);
        QPainter painter(&layer.image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(toDevice * QTransform::fromTranslate(-area.left(), -area.top()));
        paintGlow(painter, box, outline, accent, s, k);
        return layer;
    }
};

} // namespace

void drawMomentBanner(QPainter &ctx, qreal width, qreal height, qreal s, qreal alpha, const QString &title,
                      const QString &subtitle, const QColor &accent)
{
    const qreal a = std::clamp(alpha, qreal(0), qreal(1));
    const qreal opacity = std::min(qreal(1), 1.5 * a);
    if (opacity <= 0 || !(s > 0) || !(width > 0) || !(height > 0))
        return;
    const qreal k = a < 0.5 ? 0.85 + 0.3 * a : 1.0;

    PainterSaver saver(ctx);
    ctx.setOpacity(opacity);
    ctx.setRenderHint(QPainter::Antialiasing, true);
    ctx.setRenderHint(QPainter::TextAntialiasing, true);
    ctx.setPen(Qt::NoPen);

    const qreal boxW = 0.5 * width * k;
    const qreal boxH = 0.18 * height * k;
    const QRectF box((width - boxW) / 2, (height - boxH) / 2, boxW, boxH);
    const qreal radius = 24 * s;
    const QPainterPath outline = roundedBoxPath(box, radius);

    if (opacity < 1) {
        paintGlow(ctx, box, outline, accent, s, k);
    } else {
        const GlowCache::Layer glow = GlowCache::get(ctx.combinedTransform(), box, outline, accent, s, k);
        ctx.save();
        ctx.resetTransform();
        ctx.drawImage(glow.origin, glow.image);
        ctx.restore();
    }

    QLinearGradient gradient(0, box.top(), 0, box.bottom());
    gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.95f));
    gradient.setColorAt(0.5, QColor::fromRgbF(20 / 255.f, 20 / 255.f, 20 / 255.f, 0.95f));
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.95f));
    ctx.fillPath(outline, gradient);
    ctx.strokePath(outline, QPen(accent, 2 * s));

    ctx.fillRect(QRectF(box.left() + radius, box.top(), boxW - 2 * radius, 3 * s), accent);
    ctx.fillRect(QRectF(box.left() + radius, box.bottom() - 3 * s, boxW - 2 * radius, 3 * s), accent);

    const qreal boltSize = 22 * s * k;
    const qreal boltBaseline = box.top() + boxH / 2 + boltSize / 3;
    ctx.fillPath(boltPath(box.left() + 30 * s, boltBaseline, boltSize), accent);
    ctx.fillPath(boltPath(box.right() - 30 * s, boltBaseline, boltSize), accent);

    const QPaintDevice *device = ctx.device();
    ctx.setFont(canvasFont(800, std::min(22 * s, 0.22 * boxH), device));
    drawCanvasText(ctx, title, width / 2, box.top() + 0.35 * boxH, accent, TextAlign::Center, TextBaseline::Middle);

    if (!subtitle.isEmpty()) {
        const QFont font = canvasFont(900, std::min(44 * s, 0.35 * boxH), device);
        const qreal y = box.top() + 0.68 * boxH;
        ctx.setFont(font);
        const QRectF bounds = canvasTextBounds(font, subtitle, width / 2, y, TextAlign::Center,
                                               TextBaseline::Middle, device);
        paintWithShadow(ctx, bounds, accent, 20 * s, [&](QPainter &p) {
            p.setFont(font);
            drawCanvasText(p, subtitle, width / 2, y, QColor(0xff, 0xff, 0xff), TextAlign::Center,
                           TextBaseline::Middle);
        });
    }
}

} // namespace gf
