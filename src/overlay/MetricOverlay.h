#pragma once

#include "overlay/OverlaySettings.h"
#include "telemetry/TelemetryPoint.h"

#include <QColor>
#include <QList>
#include <QString>

class QPainter;

namespace gf {

// One tile of a single drawing: upper-case label, value and unit texts, colour text ("#3b82f6").
struct MetricTile
{
    QString label;
    QString value;
    QString unit;
    QString color;

    bool operator==(const MetricTile &) const = default;
};

// Everything one drawing of the tile block needs. `width` and `height` are the area, in the
// painter's current units, whose top-left corner is the painter's current origin.
struct MetricOverlayRequest
{
    QPainter &ctx;
    const TelemetryPoint &point;
    const OverlaySettings &config;
    qreal width = 0;
    qreal height = 0;
    bool skipClear = false; // false: the area is cleared to transparent first
};

// The tiles for one sample, in their fixed order (speed, power, heart rate, cadence, elevation,
// distance), each only when its toggle is on and the sample has its value.
QList<MetricTile> buildMetricTiles(const TelemetryPoint &point, const OverlaySettings &config);

// Draws the tile block for one sample in the corner the settings name, at their opacity and
// scale. Leaves the painter's state as it found it; keeps nothing. Any thread, one painter each.
void drawMetricOverlay(const MetricOverlayRequest &request);

// Draws one tile with its top-left corner at (x, y), w × h, at scale s.
void drawMetricTile(QPainter &ctx, qreal x, qreal y, qreal w, qreal h, const QString &label,
                    const QString &value, const QString &unit, const QColor &color, qreal s);

} // namespace gf
