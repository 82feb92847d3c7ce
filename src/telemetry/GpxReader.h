#pragma once

#include "telemetry/TelemetryPoint.h"

#include <QByteArray>

#include <optional>

namespace gf {

struct GpxParseResult
{
    Ride points;
    std::optional<double> gpxStartTimeUTC; // seconds since the Unix epoch of the first point's time
};

// Reads every track point (`trkpt`, any namespace prefix) of a GPX text in document order, over all
// tracks and segments. Never fails: text without a readable track point gives no points.
//
// Damaged input keeps the rest of the ride usable:
// - a point whose `time`, `lat` or `lon` text is present but not readable, or whose position is
//   off the globe, is left out (a made-up
//   time or position would break the time line or add a jump to distance and speed); an unreadable
//   `ele` leaves the elevation absent;
// - in a file that times some points, the points without a time are left out (they are a planned
//   route, not the ride, and an index cannot share a time line with clock times);
// - text that is not well-formed XML keeps the points that were complete before the fault;
// - a file that declares a DTD is refused at once and gives no points.
// Each case logs a warning. Any thread.
GpxParseResult parseGpx(QByteArray text);

} // namespace gf
