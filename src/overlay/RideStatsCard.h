#pragma once

#include "telemetry/RideStats.h"
#include "telemetry/TelemetryPoint.h"
#include "telemetry/Units.h"

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace gf {

// One figure of the card: label (drawn in capitals), value, unit (may be empty), colour text.
struct StatEntry
{
    QString label;
    QString value;
    QString unit;
    QString color;

    bool operator==(const StatEntry &) const = default;
};

// Where the card puts its figures and its map on a W × H frame.
struct RideStatsCardLayout
{
    qreal g = 1;           // size factor: W ÷ 1920, at least 0.4
    bool portrait = false; // H > W; a square frame is landscape
    int columns = 0;
    int rows = 0;
    qreal left = 0;        // left edge of the first column
    qreal top = 0;         // top of the first row
    qreal columnWidth = 0;
    qreal rowHeight = 0;
    QRectF mapBox;         // null without a map
};

// The figures of the card for a ride and its statistics, in their fixed order, each only when
// the ride has what it needs.
QList<StatEntry> buildStatEntries(const Ride &ride, const RideStats &stats, const UnitSystem &units);

RideStatsCardLayout rideStatsCardLayout(qreal width, qreal height, int figureCount, bool hasMap);

// Paints the whole W × H frame with the closing card: wordmark, "RIDE STATS", the ride's
// figures and, when the ride has more than two positions, its route map. Portrait frames stack
// two columns over the map; landscape frames put the figures left and the map right. Leaves the
// painter's state as it found it; keeps nothing; any thread.
void drawRideStatsCard(QPainter &ctx, qreal width, qreal height, const Ride &ride, const UnitSystem &units);

} // namespace gf
