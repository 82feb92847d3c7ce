/*
 * Paints one export frame onto a given surface. It fills the background, draws the front picture
 * in its rectangle, then the rear picture in a split or picture-in-picture layout. It adds
 * letterbox bands with the wordmark and metrics, the metric overlay over the picture area, and
 * peak and marker banners with optional whole-frame zoom. It also provides the rectangle helpers
 * the composer uses to choose decode sizes, so decoding and painting agree on sizes. The fade
 * curves map the time from a peak or marker to banner opacity and zoom. Frame index 0 triggers
 * diagnostic log lines.
 */
#include "export/ExportFramePainter.h"

#include "export/ExportLog.h"
#include "overlay/CanvasText.h"
#include "overlay/MetricOverlay.h"
#include "overlay/MomentBanner.h"
#include "overlay/RoundedRect.h"
#include "overlay/Shadow.h"
#include "telemetry/TelemetryLookup.h"
#include "telemetry/Units.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

// Background of letterboxed frames; frames that are not letterboxed are filled black.
const QColor kLetterbox(QStringLiteral("#0a0a0f"));

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// The picture scaled into `rect`, mirrored or turned within it as the user's rotation says.
void drawPicture(QPainter &painter, const QImage &picture, const QRectF &rect, VideoRotation rotation)
{
    // A null picture or empty rectangle draws nothing and leaves the background showing.
    if (picture.isNull() || rect.isEmpty())
        return;
    painter.save();
    // Smoothing only when the picture must be scaled; a picture decoded at the rectangle's size is
    // copied as is.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, picture.size() != rect.size().toSize());
    // Mirroring is done about the rectangle's centre so the flipped picture stays in place;
    // Rotate180 is both flips at once.
    painter.translate(rect.center());
    switch (rotation) {
    case VideoRotation::FlipH: painter.scale(-1, 1); break;
    case VideoRotation::FlipV: painter.scale(1, -1); break;
    case VideoRotation::Rotate180: painter.scale(-1, -1); break;
    case VideoRotation::None: break;
    }
    painter.drawImage(QRectF(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height()), picture);
    painter.restore();
}

void text(QPainter &painter, const QString &s, qreal x, qreal y, int weight, qreal size, const QColor &color,
          TextAlign align = TextAlign::Left)
{
    painter.setFont(canvasFont(weight, size, painter.device()));
    drawCanvasText(painter, s, x, y, color, align);
}

struct BandEntry
{
    QString label;
    QString value;
    QString unit;
    QColor color;
};

void paintBands(QPainter &painter, const ExportFrame &frame, const TelemetryPoint &point)
{
    const ExportGeometry &g = frame.geometry;
    const qreal W = g.width;
    const qreal u = W / 1080.0 * 1.2;
    const OverlaySettings &config = frame.overlayConfig;

    // The two halves centred on fixed points 60u apart overlap in this face ("Geaframe"); they
    // are set side by side instead, the whole word centred on the frame.
    const QFont wordmark = canvasFont(700, 28 * u, painter.device());
    const qreal gear = canvasTextWidth(wordmark, QStringLiteral("Gear"), painter.device());
    const qreal whole = gear + canvasTextWidth(wordmark, QStringLiteral("frame"), painter.device());
    // "Gear" starts half the whole word's width left of centre and "frame" starts where "Gear"
    // ends.
    text(painter, QStringLiteral("Gear"), W / 2 - whole / 2, 40 * u, 700, 28 * u, Qt::white);
    text(painter, QStringLiteral("frame"), W / 2 - whole / 2 + gear, 40 * u, 700, 28 * u, QColor(QStringLiteral("#ea580c")));

    // Metrics are drawn only when the band above the picture is taller than 60 px.
    if (g.topBand() > 60) {
        QList<BandEntry> entries;
        if (config.showSpeed && point.speed) {
            // Speeds under 5 are shown as 0 before unit conversion.
            const DisplayValue speed = formatSpeed(*point.speed < 5 ? 0.0 : *point.speed, config.units);
            entries.append({QStringLiteral("SPEED"), speed.value, speed.unit, QColor(QStringLiteral("#3b82f6"))});
        }
        if (config.showPower && point.power)
            entries.append({QStringLiteral("POWER"), formatWhole(*point.power), QStringLiteral("W"), QColor(QStringLiteral("#f97316"))});
        if (config.showHeartRate && point.heartRate)
            entries.append({QStringLiteral("HR"), formatWhole(*point.heartRate), QStringLiteral("bpm"), QColor(QStringLiteral("#ef4444"))});
        if (config.showCadence && point.cadence)
            entries.append({QStringLiteral("CAD"), formatWhole(*point.cadence), QStringLiteral("rpm"), QColor(QStringLiteral("#a855f7"))});
        // Columns share the width minus a 20u margin on each side. Example: W 1080, u 1.2, four
        // entries gives 258 px columns centred at 153, 411, 669 and 927.
        if (!entries.isEmpty()) {
            const qreal v = 0.9 * u;
            const qreal cw = (W - 40 * u) / entries.size();
            for (int k = 0; k < entries.size(); ++k) {
                const qreal x = 20 * u + k * cw + cw / 2;
                const BandEntry &e = entries[k];
                text(painter, e.label, x, 55 * u, 700, 10 * v, e.color, TextAlign::Center);
                text(painter, e.value, x, 55 * u + 30 * v, 700, 28 * v, Qt::white, TextAlign::Center);
                text(painter, e.unit, x, 55 * u + 45 * v, 400, 11 * v, QColor(QStringLiteral("#6b7280")), TextAlign::Center);
            }
        }
    }

    // Elevation sits 35u below the picture when the band below it is taller than 40 px.
    if (g.bottomBand() > 40 && point.elevation && config.showElevation) {
        const DisplayValue e = formatElevation(*point.elevation, config.units);
        const qreal y = g.pictureY + g.pictureHeight + 35 * u;
        text(painter, QStringLiteral("ELEVATION"), W / 2, y, 700, 10 * u, QColor(QStringLiteral("#14b8a6")), TextAlign::Center);
        text(painter, e.value + QLatin1Char(' ') + e.unit, W / 2, y + 28 * u, 700, 24 * u, Qt::white, TextAlign::Center);
    }
}

// Paints the rear picture and its decoration; returns its rectangle.
QRectF paintRear(QPainter &painter, const ExportFrame &frame)
{
    const ExportGeometry &g = frame.geometry;
    const qreal W = g.width;
    const qreal Ty = g.letterboxed ? g.pictureY : 0;
    const qreal s = W / 1920.0;
    const QString layout = normalisedRearLayout(frame.rearLayout);
    const QRectF rect = rearPictureRect(g, frame.rearSize, layout);

    if (layout == QLatin1String("pip")) {
        const qreal b = 3 * s;
        const QPainterPath outline = roundedBoxPath(rect.adjusted(-b, -b, b, b), 12 * s);
        paintWithShadow(painter, outline.boundingRect(), QColor(0, 0, 0, 204), 20 * s,
                        [&outline](QPainter &p) { p.fillPath(outline, Qt::black); }, QPointF(2, 2));
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 77), b));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
        painter.restore();
        text(painter, QStringLiteral("REAR"), rect.x() + 8 * s, rect.y() + 16 * s, 700, 10 * s, QColor(255, 255, 255, 204));
    } else {
        painter.fillRect(QRectF(0, rect.y() - 2, W, 4), QColor(QStringLiteral("#1a1a1a")));
    }
    // The picture is drawn after the shadow and strip so it covers their inner parts.
    drawPicture(painter, frame.rearPicture, rect, frame.overlayConfig.videoRotation);

    if (layout != QLatin1String("pip")) {
        const qreal size = 14 * W / 1080;
        const QColor label(255, 255, 255, 153);
        // Labels sit 22 px below the top of each picture; Ty is the picture area's top when
        // letterboxed.
        text(painter, QStringLiteral("FRONT"), 10, Ty + 22, 700, size, label);
        text(painter, QStringLiteral("REAR"), 10, rect.y() + 22, 700, size, label);
    }
    if (frame.index == 0)
        qCInfo(lcExport).noquote() << QStringLiteral("Split-screen: front top=%1, rear top=%2, rearH=%3")
                                          .arg(Ty).arg(rect.y()).arg(rect.height());
    return rect;
}

// Samples the pixel at the centre of the picture area; a point outside the surface reports
// transparent black.
void logFirstFramePixel(const QImage &surface, const ExportGeometry &g)
{
    const int x = g.pictureWidth / 2;
    const int y = int(std::floor(g.pictureY + g.pictureHeight / 2.0));
    const QColor c = surface.rect().contains(x, y) ? surface.pixelColor(x, y) : QColor(0, 0, 0, 0);
    qCInfo(lcExport).noquote() << QStringLiteral("First frame pixel at (%1,%2): rgba(%3, %4, %5, %6), canvas=%7x%8, "
                                                 "video drawn at (0,%9) %10x%11")
                                      .arg(x).arg(y).arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha())
                                      .arg(g.width).arg(g.height).arg(g.pictureY).arg(g.pictureWidth).arg(g.pictureHeight);
}

// Drawing from a copy is needed because the surface is both source and target. After clearing, the
// copy is drawn scaled about the centre, so edges past the frame are cropped.
void zoomWholeFrame(QPainter &painter, QImage &surface, qreal factor)
{
    const QImage copy = surface.copy();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(surface.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(surface.width() / 2.0, surface.height() / 2.0);
    painter.translate(centre);
    painter.scale(factor, factor);
    painter.translate(-centre);
    painter.drawImage(QPointF(0, 0), copy);
    painter.restore();
}

// Banners fill the picture area when letterboxed, otherwise the whole frame. Their scale is width
// / 1920 but never below 0.5; a 1080-wide area gives 0.5625.
void paintBanners(QPainter &painter, QImage &surface, const ExportFrame &frame)
{
    const ExportGeometry &g = frame.geometry;
    const QRectF area = g.letterboxed ? QRectF(0, g.pictureY, g.pictureWidth, g.pictureHeight)
                                      : QRectF(0, 0, g.width, g.height);
    const qreal scale = std::max(area.width() / 1920.0, 0.5);
    auto banner = [&](qreal alpha, const QString &title, const QString &subtitle, const QColor &accent) {
        painter.save();
        painter.translate(area.topLeft());
        drawMomentBanner(painter, area.width(), area.height(), scale, alpha, title, subtitle, accent);
        painter.restore();
    };

    const bool powerPeak = frame.clipMode == QLatin1String("peak-power");
    const bool speedPeak = frame.clipMode == QLatin1String("peak-speed");
    if (frame.index == 0 && (powerPeak || speedPeak)) {
        const double time = frame.banner ? frame.banner->videoTime : -1.0;
        const double value = frame.banner ? frame.banner->value : 0.0;
        const bool inRange = frame.banner && time >= frame.stretch.start && time <= frame.stretch.end;
        qCInfo(lcExport).noquote() << QStringLiteral("Banner check: peakTime=%1, exportRange=[%2, %3], inRange=%4, value=%5")
                                          .arg(oneDecimal(time), oneDecimal(frame.stretch.start), oneDecimal(frame.stretch.end),
                                               inRange ? QStringLiteral("true") : QStringLiteral("false"))
                                          .arg(value);
    }
    // A peak banner needs a peak mode, a positive value and a non-negative time; its opacity
    // follows the time since the peak.
    if ((powerPeak || speedPeak) && frame.banner && frame.banner->value > 0 && frame.banner->videoTime >= 0) {
        if (const auto alpha = peakBannerAlpha(frame.videoTime - frame.banner->videoTime)) {
            if (powerPeak) {
                banner(*alpha, QStringLiteral("MAX POWER REACHED"), formatWhole(frame.banner->value) + QStringLiteral(" W"),
                       QColor(QStringLiteral("#f97316")));
            } else {
                const DisplayValue speed = formatSpeed(frame.banner->value, frame.overlayConfig.units);
                banner(*alpha, QStringLiteral("MAX SPEED REACHED"), speed.value + QLatin1Char(' ') + speed.unit,
                       QColor(QStringLiteral("#3b82f6")));
            }
        }
    }

    if (frame.index == 0 && !frame.markers.isEmpty()) {
        qCInfo(lcExport).noquote() << QStringLiteral("%1 animation marker(s), exportRange=[%2, %3]")
                                          .arg(frame.markers.size())
                                          .arg(oneDecimal(frame.stretch.start), oneDecimal(frame.stretch.end));
        for (int k = 0; k < frame.markers.size(); ++k) {
            const AnimationMarker &m = frame.markers[k];
            const bool inRange = m.videoTime >= frame.stretch.start && m.videoTime <= frame.stretch.end;
            qInfo().noquote() << QStringLiteral("  Marker %1: \"%2\" at %3s, inRange=%4")
                                     .arg(k)
                                     .arg(m.bannerText, oneDecimal(m.videoTime), inRange ? QStringLiteral("true") : QStringLiteral("false"));
        }
    }
    // Markers are applied in list order. A zoom enlarges everything painted so far, including
    // earlier markers' banners, and several zooming markers compound.
    for (const AnimationMarker &marker : frame.markers) {
        const double d = frame.videoTime - marker.videoTime;
        if (marker.showBanner) {
            if (const auto alpha = markerBannerAlpha(d))
                banner(*alpha, marker.bannerText, QString(), QColor(QStringLiteral("#a855f7")));
        }
        if (marker.zoomEffect) {
            // Zoom factor is 1 + 0.15 × curve, skipped at 1.01 or less, i.e. a curve value of
            // about 0.067 or below.
            if (const auto z = markerZoom(d); z && 1 + 0.15 * *z > 1.01)
                zoomWholeFrame(painter, surface, 1 + 0.15 * *z);
        }
    }
}

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

// A non-empty list wins; the single mark is used only when the list is empty.
QList<AnimationMarker> effectiveMarkers(const QList<AnimationMarker> &markers, const std::optional<AnimationMarker> &mark)
{
    if (!markers.isEmpty())
        return markers;
    if (mark)
        return {*mark};
    return {};
}

// d is seconds since the peak. The banner fades in over the 0.5 s before it, stays opaque to 2.2 s
// after, then fades out by 3 s. Example: d = 2.6 gives 0.4 / 0.8 = 0.5.
std::optional<double> peakBannerAlpha(double d)
{
    if (d < -0.5 || d > 3)
        return std::nullopt;
    if (d < 0)
        return clamp01((d + 0.5) / 0.5);
    if (d <= 2.2)
        return 1.0;
    return clamp01((3 - d) / 0.8);
}

// Fades in from 1 s to 0.5 s before the marker and is opaque from then until 2.2 s after. Example:
// d = −0.75 gives 0.5.
std::optional<double> markerBannerAlpha(double d)
{
    if (d < -1 || d > 3)
        return std::nullopt;
    if (d < -0.5)
        return clamp01((d + 1) / 0.5);
    if (d <= 2.2)
        return 1.0;
    return clamp01((3 - d) / 0.8);
}

// Ramps up over the 1.5 s before the marker, holds until 2.5 s, then falls over one second.
// Example: d = 3 gives 0.5, a zoom factor of 1.075.
std::optional<double> markerZoom(double d)
{
    if (d < -1.5 || d > 3.5)
        return std::nullopt;
    if (d < 0)
        return clamp01((d + 1.5) / 1.5);
    if (d <= 2.5)
        return 1.0;
    return clamp01(3.5 - d);
}

// Any unknown layout string becomes "split-50".
QString normalisedRearLayout(const QString &layout)
{
    for (const char *known : {"pip", "split-50", "split-70-30", "none"}) {
        if (layout == QLatin1String(known))
            return layout;
    }
    return QStringLiteral("split-50");
}

// Without a split, or with an unknown front size, the front fills the picture area. With a split
// it gets the layout's share of the area's height, width from its aspect ratio capped at the
// picture width, and is left-aligned. Example: a 1080-wide, 1920-high frame with a 16:9 front in
// split-50 gives 1080 × 607.5.
QRectF frontPictureRect(const ExportGeometry &g, QSize frontSize, bool split, const QString &rearLayout)
{
    if (!split || frontSize.isEmpty())
        return QRectF(0, g.pictureY, g.pictureWidth, g.pictureHeight);
    const qreal share = rearLayout == QLatin1String("split-70-30") ? 0.7 : 0.5;
    const qreal available = (g.letterboxed ? g.height - 2.0 * g.pictureY : qreal(g.height)) * share;
    const qreal wf = std::min<qreal>(g.pictureWidth, available * frontSize.width() / frontSize.height());
    return QRectF(0, g.pictureY, wf, wf * frontSize.height() / frontSize.width());
}

// An unknown rear size is taken as 16:9. "pip" uses 30% of the width, capped at 40% of the height,
// inset m from the right and 4m from the bottom. Split layouts start at the layout's share of the
// picture area, fit the remaining height and the width, and centre horizontally.
QRectF rearPictureRect(const ExportGeometry &g, QSize rearSize, const QString &rearLayout)
{
    const qreal W = g.width;
    const qreal H = g.height;
    const qreal a = rearSize.height() > 0 && rearSize.width() > 0 ? qreal(rearSize.width()) / rearSize.height() : 16.0 / 9.0;
    if (rearLayout == QLatin1String("pip")) {
        qreal w = 0.3 * W;
        qreal h = w / a;
        if (h > 0.4 * H) {
            h = 0.4 * H;
            w = h * a;
        }
        const qreal m = 16 * W / 1920.0;
        return QRectF(W - w - m, H - h - 4 * m, w, h);
    }
    const qreal Ty = g.letterboxed ? g.pictureY : 0;
    const qreal share = rearLayout == QLatin1String("split-70-30") ? 0.7 : 0.5;
    const qreal y0 = g.letterboxed ? Ty + (H - 2 * Ty) * share : H * share;
    // Example: 1080 × 1920, not letterboxed, split-50, 16:9 rear: y0 = 960, h = min(960, 607.5) =
    // 607.5, a full-width rectangle at x 0.
    const qreal h = std::min(H - y0 - Ty, W / a);
    return QRectF((W - h * a) / 2, y0, h * a, h);
}

// Later steps paint over earlier ones: background, front, rear, bands, overlay, then banners, so a
// marker zoom also enlarges everything under it.
void paintExportFrame(QImage &surface, const ExportFrame &frame)
{
    const ExportGeometry &g = frame.geometry;
    QPainter painter(&surface);
    const QString layout = normalisedRearLayout(frame.rearLayout);
    const bool rearShown = frame.hasRear && layout != QLatin1String("none");
    const bool split = rearShown && layout != QLatin1String("pip");
    // An unknown front size is taken as the picture area's own size.
    const QSize frontSize = frame.frontSize.isEmpty() ? QSize(g.pictureWidth, g.pictureHeight) : frame.frontSize;
    const QRectF frontRect = frontPictureRect(g, frontSize, split, layout);

    // A picture that covers the whole frame at its own size needs no background under it: one
    // copy instead of a fill and a blend, on every frame of the commonest export.
    const bool coversFrame = frontRect == QRectF(surface.rect()) && frame.frontPicture.size() == surface.size()
        && !frame.frontPicture.hasAlphaChannel();
    // Source mode makes the front picture replace the pixels, which is what allows skipping the
    // fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!coversFrame)
        painter.fillRect(surface.rect(), g.letterboxed ? kLetterbox : QColor(Qt::black));
    drawPicture(painter, frame.frontPicture, frontRect, frame.overlayConfig.videoRotation);
    // Everything after the front picture blends over it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    if (rearShown)
        paintRear(painter, frame);
    if (frame.index == 0)
        logFirstFramePixel(surface, g);

    std::optional<TelemetryPoint> point;
    if (frame.ride && !frame.ride->empty())
        point = telemetryAtTime(*frame.ride, frame.videoTime, frame.syncOffset);
    // Bands only exist on letterboxed frames; the overlay below is confined to the picture area
    // there by translating to its top.
    if (point && g.letterboxed)
        paintBands(painter, frame, *point);
    if (point) {
        painter.save();
        qreal width = g.width;
        qreal height = g.height;
        if (g.letterboxed) {
            painter.translate(0, g.pictureY);
            width = g.pictureWidth;
            height = g.pictureHeight;
        }
        drawMetricOverlay({painter, *point, frame.scaledSettings, width, height, true});
        painter.restore();
    }
    paintBanners(painter, surface, frame);
}

} // namespace gf
