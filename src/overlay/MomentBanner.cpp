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

QColor glowFill(int pass)
{
    return QColor::fromRgbF(0, 0, 0, 0.1f - 0.02f * float(pass));
}

// Once the banner has popped to full size its glow shadows are the same pictures on every frame
// until it is gone, and blurring them is most of the banner's cost. They are kept, keyed by
// everything that shapes them (device transform and size, box, scale, accent); the opacity is
// applied when they are laid, so fading frames use them too.
class GlowCache
{
public:
    struct Glow
    {
        std::array<ShadowLayer, 3> shadows; // pass i at index i
        ShadowLayer opaque;                  // all three passes, fills included, for opacity 1
    };

    static Glow get(const QPainter &ctx, const QRectF &box, const QPainterPath &outline, const QColor &accent,
                       qreal s)
    {
        const QTransform t = ctx.combinedTransform();
        const QRgba64 rgba = accent.rgba64();
        const Key key{t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33(),
                      box.x(), box.y(), box.width(), box.height(), s, double(rgba.red()), double(rgba.green()),
                      double(rgba.blue()), double(rgba.alpha()), double(ctx.device()->width()),
                      double(ctx.device()->height())};
        static QMutex mutex;
        static std::deque<std::pair<Key, Glow>> kept; // most recently used first
        {
            QMutexLocker lock(&mutex);
            for (auto it = kept.begin(); it != kept.end(); ++it) {
                if (it->first == key) {
                    auto entry = *it;
                    kept.erase(it);
                    kept.push_front(entry);
                    return entry.second;
                }
            }
        }
        // Rendered outside the lock: two threads racing for the same key only do the work twice.
        Glow glow;
        auto &shadows = glow.shadows;
        for (int i = 0; i < 3; ++i) {
            const QColor fill = glowFill(i);
            shadows[i] = renderShadow(ctx, box, accent, (20 + 15 * i) * s,
                                      [&](QPainter &p) { p.fillPath(outline, fill); });
            // Kept at device resolution: laying an unscaled picture is much cheaper than
            // stretching it again on every frame.
            if (!shadows[i].isNull())
                shadows[i].image = shadows[i].image.scaled(shadows[i].target.size().toSize(), Qt::IgnoreAspectRatio,
                                                           Qt::SmoothTransformation);
        }
        glow.opaque = flatten(ctx.combinedTransform(), shadows, outline);
        QMutexLocker lock(&mutex);
        kept.emplace_front(key, glow);
        if (kept.size() > kCapacity)
            kept.pop_back();
        return glow;
    }

private:
    using Key = std::array<double, 20>;

    // The three passes laid on one transparent picture: at full opacity, laying it once gives
    // what the six layers would.
    static ShadowLayer flatten(const QTransform &toDevice, const std::array<ShadowLayer, 3> &shadows,
                               const QPainterPath &outline)
    {
        QRect area = toDevice.mapRect(outline.boundingRect()).toAlignedRect();
        for (const ShadowLayer &shadow : shadows)
            area |= shadow.target.toAlignedRect();
        ShadowLayer flat{QImage(area.size(), QImage::Format_ARGB32_Premultiplied), QRectF(area)};
        flat.image.fill(Qt::transparent);
        QPainter painter(&flat.image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QTransform toLayer = QTransform::fromTranslate(-area.left(), -area.top());
        for (int i = 2; i >= 0; --i) {
            if (!shadows[i].isNull()) {
                painter.resetTransform();
                painter.drawImage(shadows[i].target.topLeft() - QPointF(area.topLeft()), shadows[i].image);
            }
            painter.setTransform(toDevice * toLayer);
            painter.fillPath(outline, glowFill(i));
        }
        return flat;
    }
    static constexpr std::size_t kCapacity = 4; // the banners of one export, a view or two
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

    // Three glow passes, widest first: a faint black fill of the box over an accent shadow.
    if (k < 1) {
        for (int i = 2; i >= 0; --i) {
            const QColor fill = glowFill(i);
            paintWithShadow(ctx, box, accent, (20 + 15 * i) * s * k, [&](QPainter &p) { p.fillPath(outline, fill); });
        }
    } else {
        const GlowCache::Glow glow = GlowCache::get(ctx, box, outline, accent, s);
        if (opacity >= 1) {
            paintShadow(ctx, glow.opaque);
        } else {
            for (int i = 2; i >= 0; --i) {
                paintShadow(ctx, glow.shadows[i]);
                ctx.fillPath(outline, glowFill(i));
            }
        }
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
