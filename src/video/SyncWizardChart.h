#pragma once

#include "telemetry/TelemetryPoint.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

namespace gf {

// The Sync Wizard's second step: the speed readout and the speed chart of the ride.

inline constexpr int SPEED_CHART_POINTS = 201;

// Last timestamp − first timestamp, seconds; 0 for an empty ride.
double rideLength(const Ride &ride);

// km/h at ride time t: the speed of sample i, the first (up to the second-to-last) whose next
// sample is at t or later; 0 past the end or with fewer than two samples. Absent counts as 0.
double wizardSpeedAt(const Ride &ride, double t);

// The 201-point polyline in a chart of `size`: point k at x = k/200 of the width, speed at
// k × T / 200 scaled so that the ride's top speed (at least 1 km/h) reaches the top.
QList<QPointF> speedChartPoints(const Ride &ride, const QSizeF &size);

// x of the GPX position line in a chart `width` wide; none while the ride length is 0.
std::optional<double> positionLineX(const Ride &ride, double position, double width);

// "+27.7s" / "-3.0s": the offset the wizard computes from the mark and the GPX position.
double wizardOffset(double videoMark, double gpxPosition);
QString formatSignedSeconds(double seconds);

} // namespace gf
