#pragma once

#include "telemetry/TelemetryPoint.h"

#include <QByteArray>

#include <optional>

namespace gf {

struct TcxParseResult
{
    Ride points;
    std::optional<double> startTimeUtc; // seconds since the Unix epoch of the first point's Time
};

// Reads every `Trackpoint` of a Garmin Training Center (TCX) text in document order, matching
// elements by local name like the GPX reader: Time, Position, AltitudeMeters, DistanceMeters,
// HeartRateBpm/Value, Cadence and the activity extension's Speed (m/s) and Watts. Distance and
// speed are completed as for every device file (RideKinematics.h). A heart rate of 0 is no
// reading; cadence and power of 0 are. A point with a present but unreadable Time or position
// is left out; damaged XML and DTDs are handled as by parseGpx. Never fails. Any thread.
TcxParseResult parseTcx(QByteArray text);

} // namespace gf
