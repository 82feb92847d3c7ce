/*
 * Turns one telemetry sample into coloured metric tiles and draws them as a block in a corner of
 * the video. drawMetricOverlay first clears its area unless told not to. It then asks
 * buildMetricTiles for the tiles that the settings and the sample allow, places them row by row in
 * a two-column grid anchored at the chosen corner, and hands each one to drawMetricTile. Every
 * length and font size is multiplied by the settings' scale.
 */
#include "overlay/MetricOverlay.h"

#include "overlay/CanvasText.h"
#include "overlay/ColorScales.h"
#include "overlay/PainterSaver.h"
#include "overlay/RoundedRect.h"
#include "telemetry/Units.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

constexpr qreal kMargin = 24;
constexpr qreal kGap = 6;
constexpr qreal kTileWidth = 120;
constexpr qreal kTileHeight = 54;
constexpr int kColumns = 2;
// Width of the two-column block before scaling: 2 × 120 + 6 = 246.
constexpr qreal kBlockWidth = kColumns * kTileWidth + (kColumns - 1) * kGap;

// A speed this low is the bike standing still with a jittering sensor; the tile says 0.
constexpr double kStandstillKmh = 5.0;

bool isTop(OverlayPosition position)
{
    return position == OverlayPosition::TopLeft || position == OverlayPosition::TopRight;
}

bool isRight(OverlayPosition position)
{
    return position == OverlayPosition::TopRight || position == OverlayPosition::BottomRight;
}

} // namespace

QList<MetricTile> buildMetricTiles(const TelemetryPoint &point, const OverlaySettings &config)
{
    QList<MetricTile> tiles;
    // At most six tiles, one per toggle.
    tiles.reserve(6);
    if (config.showSpeed && point.speed) {
        // Readings under 5 km/h show as 0, so 4.2 becomes 0 while 5.0 stays.
        const double kmh = *point.speed < kStandstillKmh ? 0.0 : *point.speed;
        const DisplayValue speed = formatSpeed(kmh, config.units);
        tiles.append({QStringLiteral("SPEED"), speed.value, speed.unit, QStringLiteral("#3b82f6")});
    }
    if (config.showPower && point.power)
        tiles.append({QStringLiteral("POWER"), formatWhole(*point.power), QStringLiteral("W"), powerColor(*point.power)});
    if (config.showHeartRate && point.heartRate)
        tiles.append({QStringLiteral("HEART RATE"), formatWhole(*point.heartRate), QStringLiteral("bpm"),
                      heartRateColor(*point.heartRate)});
    if (config.showCadence && point.cadence)
        tiles.append({QStringLiteral("CADENCE"), formatWhole(*point.cadence), QStringLiteral("rpm"),
                      QStringLiteral("#a855f7")});
    if (config.showElevation && point.elevation) {
        const DisplayValue elevation = formatElevation(*point.elevation, config.units);
        tiles.append({QStringLiteral("ELEVATION"), elevation.value, elevation.unit, QStringLiteral("#14b8a6")});
    }
    if (config.showGradient && point.elevation && point.distance) {
        const DisplayValue distance = formatDistance(*point.distance, config.units);
        tiles.append({QStringLiteral("DISTANCE"), distance.value, distance.unit, QStringLiteral("#f59e0b")});
    }
    return tiles;
}

void drawMetricTile(QPainter &ctx, qreal x, qreal y, qreal w, qreal h, const QString &label,
                    const QString &value, const QString &unit, const QColor &color, qreal s)
{
    PainterSaver saver(ctx);
    ctx.setRenderHint(QPainter::Antialiasing, true);
    ctx.setRenderHint(QPainter::TextAntialiasing, true);
    ctx.setPen(Qt::NoPen);
    // The background goes first: 75 % black with corners rounded by 6 × s. Then the accent bar, 3
    // × s wide and inset 4 × s at top and bottom.
    ctx.fillPath(traceRoundedRect(x, y, w, h, 6 * s), QColor::fromRgbF(0, 0, 0, 0.75));
    ctx.fillRect(QRectF(x, y + 4 * s, 3 * s, h - 8 * s), color);

    const QPaintDevice *device = ctx.device();
    ctx.setFont(canvasFont(700, 9 * s, device));
    drawCanvasText(ctx, label, x + 12 * s, y + 16 * s, color);

    const QFont valueFont = canvasFont(700, 22 * s, device);
    ctx.setFont(valueFont);
    drawCanvasText(ctx, value, x + 12 * s, y + 44 * s, QColor(0xff, 0xff, 0xff));
    // Measured with the value font, so the unit starts 4 × s after the value's actual end.
    const qreal valueWidth = canvasTextWidth(valueFont, value, device);

    ctx.setFont(canvasFont(400, 10 * s, device));
    drawCanvasText(ctx, unit, x + 12 * s + valueWidth + 4 * s, y + 44 * s, QColor(0x9c, 0xa3, 0xaf));
}

void drawMetricOverlay(const MetricOverlayRequest &request)
{
    QPainter &ctx = request.ctx;
    const OverlaySettings &config = request.config;
    const qreal s = config.scale;

    PainterSaver saver(ctx);
    if (!request.skipClear) {
        // Source mode makes the transparent fill replace the pixels; under SourceOver it would
        // leave them unchanged.
        ctx.setCompositionMode(QPainter::CompositionMode_Source);
        ctx.fillRect(QRectF(0, 0, request.width, request.height), Qt::transparent);
        ctx.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    const QList<MetricTile> tiles = buildMetricTiles(request.point, config);
    // The area has already been cleared; with no tiles, or with a scale that is zero, negative,
    // NaN or infinite, nothing more is drawn.
    if (tiles.isEmpty() || !(s > 0) || !std::isfinite(s))
        return;
    ctx.setOpacity(std::clamp(config.opacity, 0.0, 1.0));

    const qreal margin = kMargin * s;
    // A right corner puts the block's left edge one margin plus the block width in from the right
    // edge: at width 1920 and scale 1, 1920 − 24 − 246 = 1650.
    const qreal left = isRight(config.position) ? request.width - margin - kBlockWidth * s : margin;
    const qreal anchor = isTop(config.position) ? margin : request.height - margin;
    // Rows are rounded up: five tiles need three rows.
    const auto rows = (tiles.size() + kColumns - 1) / kColumns;
    const qreal blockHeight = rows * kTileHeight * s + (rows - 1) * kGap * s;
    // A bottom block grows upward from the bottom margin: three rows give 3 × 54 + 2 × 6 = 174, so
    // top = height − 24 − 174.
    const qreal top = isTop(config.position) ? anchor : anchor - blockHeight;

    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const MetricTile &tile = tiles[i];
        // Tiles fill each row left to right: tile 3 lands in column 1, row 1, offset 126 × s
        // across and 60 × s down.
        const qreal x = left + qreal(i % kColumns) * (kTileWidth + kGap) * s;
        const qreal y = top + qreal(i / kColumns) * (kTileHeight + kGap) * s;
        drawMetricTile(ctx, x, y, kTileWidth * s, kTileHeight * s, tile.label, tile.value, tile.unit,
                       QColor::fromString(tile.color), s);
    }
}

} // namespace gf
