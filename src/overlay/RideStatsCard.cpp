/*
 * Draws a full-frame ride summary card. drawRideStatsCard computes the ride's statistics and has
 * buildStatEntries turn them into labelled figures in a fixed order. It asks rideStatsCardLayout
 * for a grid sized from the frame and the figure count, then paints the background, the header and
 * the figures, and finally the route map when more than two samples carry a position. Sizes follow
 * g, the frame width relative to 1920, with a floor of 0.4.
 */
#include "overlay/RideStatsCard.h"

#include "overlay/CanvasText.h"
#include "overlay/PainterSaver.h"
#include "overlay/RouteMap.h"

#include <QLinearGradient>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

int wholeHalfUp(double v)
{
    return int(roundHalfUp(v));
}

// Below this the bike is standing still; such samples would drag the average speed down.
constexpr double kMovingKmh = 3.0;

// The shortest text that reads back as the same number ("352", "352.5").
QString plainNumber(double v)
{
    // Maxima are shown at full precision this way, while averages go through formatWhole.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

template <typename Field, typename Keep>
std::optional<double> meanOf(const Ride &ride, Field field, Keep keep)
{
    // Sums only the samples that have the field and pass keep. When none qualify there is no mean,
    // and the caller adds no Avg entry. Speeds 2, 10 and 20 under above(3) give 15.
    double sum = 0;
    int count = 0;
    for (const TelemetryPoint &p : ride) {
        const std::optional<double> &v = p.*field;
        if (v && keep(*v)) {
            sum += *v;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return sum / count;
}

double totalRise(const Ride &ride)
{
    double rise = 0;
    // Adds only the upward steps between neighbouring samples that both have an elevation: 100,
    // 105, 102, 110 gives 5 + 8 = 13. Fewer than two samples give 0.
    for (std::size_t i = 1; i < ride.size(); ++i) {
        const auto &before = ride[i - 1].elevation;
        const auto &after = ride[i].elevation;
        if (before && after && *after > *before)
            rise += *after - *before;
    }
    return rise;
}

std::size_t positionCount(const Ride &ride)
{
    // A sample counts only when it has both a latitude and a longitude.
    return std::size_t(std::count_if(ride.begin(), ride.end(), [](const TelemetryPoint &p) { return p.lat && p.lon; }));
}

} // namespace

QList<StatEntry> buildStatEntries(const Ride &ride, const RideStats &stats, const UnitSystem &units)
{
    QList<StatEntry> entries;
    // above(limit) makes a strict greater-than test, so above(0) leaves zero power and zero
    // cadence readings out of their averages.
    const auto above = [](double limit) { return [limit](double v) { return v > limit; }; };
    const auto any = [](double) { return true; };

    if (stats.hasSpeed) {
        const DisplayValue max = formatSpeed(stats.maxSpeed, units);
        entries.append({QStringLiteral("Max Speed"), max.value, max.unit, QStringLiteral("#3b82f6")});
        if (const auto mean = meanOf(ride, &TelemetryPoint::speed, above(kMovingKmh))) {
            const DisplayValue avg = formatSpeed(*mean, units);
            entries.append({QStringLiteral("Avg Speed"), avg.value, avg.unit, QStringLiteral("#60a5fa")});
        }
    }
    if (stats.hasPower) {
        entries.append({QStringLiteral("Max Power"), plainNumber(stats.maxPower), QStringLiteral("W"),
                        QStringLiteral("#f97316")});
        if (const auto mean = meanOf(ride, &TelemetryPoint::power, above(0)))
            entries.append({QStringLiteral("Avg Power"), formatWhole(*mean), QStringLiteral("W"), QStringLiteral("#fb923c")});
    }
    if (stats.hasHeartRate) {
        entries.append({QStringLiteral("Max HR"), plainNumber(stats.maxHR), QStringLiteral("bpm"),
                        QStringLiteral("#ef4444")});
        if (const auto mean = meanOf(ride, &TelemetryPoint::heartRate, any))
            entries.append({QStringLiteral("Avg HR"), formatWhole(*mean), QStringLiteral("bpm"), QStringLiteral("#f87171")});
    }
    if (stats.hasCadence) {
        entries.append({QStringLiteral("Max Cadence"), plainNumber(stats.maxCadence), QStringLiteral("rpm"),
                        QStringLiteral("#a855f7")});
        if (const auto mean = meanOf(ride, &TelemetryPoint::cadence, above(0)))
            entries.append({QStringLiteral("Avg Cadence"), formatWhole(*mean), QStringLiteral("rpm"),
                            QStringLiteral("#c084fc")});
    }
    if (stats.hasElevation) {
        const DisplayValue low = formatElevation(stats.minElevation, units);
        const DisplayValue high = formatElevation(stats.maxElevation, units);
        // A single entry for the range, written low-high, carrying the high value's unit.
        entries.append({QStringLiteral("Elevation"), low.value + QLatin1Char('-') + high.value, high.unit,
                        QStringLiteral("#14b8a6")});
        const double rise = totalRise(ride);
        if (rise > 0) {
            const DisplayValue gain = formatElevation(rise, units);
            entries.append({QStringLiteral("Elev Gain"), gain.value, gain.unit, QStringLiteral("#2dd4bf")});
        }
    }
    // The last sample's distance stands for the whole ride; if that sample has none, no Distance
    // entry appears.
    if (!ride.empty() && ride.back().distance) {
        const DisplayValue distance = formatDistance(*ride.back().distance, units);
        entries.append({QStringLiteral("Distance"), distance.value, distance.unit, QStringLiteral("#f59e0b")});
    }
    // Duration has no unit, so the drawing skips its unit line.
    if (stats.totalDuration > 0)
        entries.append({QStringLiteral("Duration"), formatElapsed(stats.totalDuration), QString(), QStringLiteral("#9ca3af")});
    return entries;
}

RideStatsCardLayout rideStatsCardLayout(qreal width, qreal height, int figureCount, bool hasMap)
{
    RideStatsCardLayout layout;
    // A 1280-wide frame gives g = 0.667; a 640-wide one would give 0.333, which is raised to 0.4.
    const qreal g = std::max(width / 1920, qreal(0.4));
    layout.g = g;
    layout.portrait = height > width;
    layout.top = 110 * g;
    const int n = std::max(0, figureCount);

    if (layout.portrait) {
        const qreal reserve = hasMap ? 0.3 * height : 0;
        // A 1080 × 1920 portrait frame with a map: g = 0.5625, and 30 % of the height (576) is
        // kept for the map, leaving 1920 − 61.875 − 576 − 10 = 1272.1 for figures.
        const qreal available = height - 110 * g - reserve - 10;
        layout.columns = 2;
        // Rows are rounded up: nine figures take five rows.
        layout.rows = (n + 1) / 2;
        layout.columnWidth = (width - 20) / 2;
        // Capped at 7.5 % of the height: 1272.1 / 5 = 254.4 is cut to 144.
        layout.rowHeight = layout.rows > 0 ? std::min(available / layout.rows, 0.075 * height) : 0.075 * height;
        layout.left = 10;
        if (hasMap) {
            // The map starts 10 below the last row, at 61.875 + 5 × 144 + 10 = 791.875, and runs
            // to 15 above the bottom.
            const qreal mapTop = 110 * g + layout.rows * layout.rowHeight + 10;
            layout.mapBox = QRectF(20, mapTop, width - 40, height - 15 - mapTop);
        }
        return layout;
    }

    const qreal figuresWidth = hasMap ? 0.55 * width : width;
    // With a map the figures always take two columns; without one, up to four, and zero figures
    // leave zero columns.
    layout.columns = hasMap ? 2 : std::min(4, n);
    if (layout.columns == 0)
        return layout; // no figures and no map: the card is its header alone
    layout.rows = (n + layout.columns - 1) / layout.columns;
    // At 1920 × 1080 with a map, g = 1 and the figures get 0.55 × 1920 = 1056, so each column is
    // (1056 − 40) / 2 = 508.
    layout.columnWidth = (figuresWidth - 40 * g) / layout.columns;
    // Capped at 100 × g: six rows in 1080 − 150 = 930 would get 155 each, which is cut to 100.
    layout.rowHeight = layout.rows > 0 ? std::min(100 * g, (height - 150 * g) / layout.rows) : 100 * g;
    // Without a map the columns are centred: four columns at 1920 wide are (1920 − 40) / 4 = 470
    // each, so left = (1920 − 1880) / 2 = 20.
    layout.left = hasMap ? 20 * g : (width - layout.columns * layout.columnWidth) / 2;
    if (hasMap)
        layout.mapBox = QRectF(0.58 * width, 110 * g, width - 0.58 * width - 30 * g, height - 150 * g);
    return layout;
}

void drawRideStatsCard(QPainter &ctx, qreal width, qreal height, const Ride &ride, const UnitSystem &units)
{
    // A zero, negative or NaN size draws nothing and leaves the painter untouched.
    if (!(width > 0) || !(height > 0))
        return;
    PainterSaver saver(ctx);
    ctx.setRenderHint(QPainter::Antialiasing, true);
    ctx.setRenderHint(QPainter::TextAntialiasing, true);
    ctx.setPen(Qt::NoPen);
    const QPaintDevice *device = ctx.device();

    const QRectF frame(0, 0, width, height);
    // An opaque near-black base, then an orange wash that fades to transparent from top to bottom.
    ctx.fillRect(frame, QColor(0x0a, 0x0a, 0x0f));
    QLinearGradient wash(0, 0, 0, height);
    wash.setColorAt(0, QColor::fromRgbF(234 / 255.f, 88 / 255.f, 12 / 255.f, 0.08f));
    wash.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    ctx.fillRect(frame, wash);

    const RideStats stats = computeRideStats(ride);
    const QList<StatEntry> entries = buildStatEntries(ride, stats, units);
    // The map draws the samples that have a position, the route, and only when there are three.
    const bool hasMap = positionCount(ride) > 2;
    const RideStatsCardLayout layout = rideStatsCardLayout(width, height, int(entries.size()), hasMap);
    const qreal g = layout.g;

    ctx.setFont(canvasFont(700, 42 * g, device));
    // The two halves of the wordmark are each centred 45 × g to either side of the middle.
    drawCanvasText(ctx, QStringLiteral("Gear"), width / 2 - 45 * g, 50 * g, QColor(0xff, 0xff, 0xff), TextAlign::Center);
    drawCanvasText(ctx, QStringLiteral("frame"), width / 2 + 45 * g, 50 * g, QColor(0xea, 0x58, 0x0c), TextAlign::Center);
    ctx.setFont(canvasFont(400, 16 * g, device));
    drawCanvasText(ctx, QStringLiteral("RIDE STATS"), width / 2, 85 * g, QColor(0x6b, 0x72, 0x80), TextAlign::Center);
    ctx.setPen(QPen(QColor::fromRgbF(234 / 255.f, 88 / 255.f, 12 / 255.f, 0.3f), 2 * g));
    ctx.drawLine(QPointF(width / 2 - 150 * g, 100 * g), QPointF(width / 2 + 150 * g, 100 * g));
    ctx.setPen(Qt::NoPen);

    // Portrait type is rounded to whole pixels with floors that keep it legible on small frames;
    // landscape type follows g as it comes.
    const QFont labelFont = layout.portrait ? canvasFont(700, std::max(14, wholeHalfUp(18 * g)), device)
                                            : canvasFont(400, 14 * g, device);
    // Portrait value type is at most half a row and never under 24: g = 0.5625 gives min(20.25,
    // 72), rounded to 20, then raised to 24.
    const QFont valueFont = layout.portrait
        ? canvasFont(700, std::max(24, wholeHalfUp(std::min(36 * g, 0.5 * layout.rowHeight))), device)
        : canvasFont(700, 44 * g, device);
    const QFont unitFont = layout.portrait ? canvasFont(400, std::max(13, wholeHalfUp(15 * g)), device)
                                           : canvasFont(400, 18 * g, device);
    const QColor labelColor = layout.portrait ? QColor(0x9c, 0xa3, 0xaf) : QColor(0x6b, 0x72, 0x80);
    const qreal labelDrop = layout.portrait ? 0 : 18 * g;
    const qreal valueDrop = layout.portrait ? 0.5 * layout.rowHeight : 65 * g;
    const qreal unitDrop = layout.portrait ? 0.72 * layout.rowHeight : 88 * g;

    // The columns test keeps a layout with zero columns from reaching the modulo below.
    for (qsizetype i = 0; i < entries.size() && layout.columns > 0; ++i) {
        const StatEntry &entry = entries[i];
        // x is the column's centre, since every line is centred on it: figure 5 in two columns
        // sits in column 1, row 2.
        const qreal x = layout.left + qreal(i % layout.columns) * layout.columnWidth + layout.columnWidth / 2;
        const qreal y = layout.top + qreal(i / layout.columns) * layout.rowHeight;
        ctx.setFont(labelFont);
        drawCanvasText(ctx, entry.label.toUpper(), x, y + labelDrop, labelColor, TextAlign::Center);
        ctx.setFont(valueFont);
        drawCanvasText(ctx, entry.value, x, y + valueDrop, QColor::fromString(entry.color), TextAlign::Center);
        if (!entry.unit.isEmpty()) {
            ctx.setFont(unitFont);
            drawCanvasText(ctx, entry.unit, x, y + unitDrop, labelColor, TextAlign::Center);
        }
    }

    if (hasMap) {
        const QRectF box = layout.mapBox;
        drawRouteMap(ctx, ride, box.x(), box.y(), box.width(), box.height(), g);
    }
}

} // namespace gf
