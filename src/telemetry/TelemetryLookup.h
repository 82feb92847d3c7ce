#pragma once

#include "telemetry/TelemetryPoint.h"

#include <optional>

namespace gf {

// Pure reads of a ride; callable from any thread on a ride nobody changes meanwhile.

// The ride's values at ride time videoTime + syncOffset (seconds): the first or last point itself
// outside the ride, else a point interpolated between the two neighbours (a field that only one
// neighbour has is taken from it as is). None for an empty ride. Logarithmic, never scans.
std::optional<TelemetryPoint> telemetryAtTime(const Ride &ride, double videoTime, double syncOffset = 0.0);

// The point whose timestamp is closest to rideTime (seconds); the earlier of two equally close.
// None only for an empty ride.
std::optional<TelemetryPoint> nearestPoint(const Ride &ride, double rideTime);

// The first point in ride order less than one second from rideTime, or none.
std::optional<TelemetryPoint> firstPointNear(const Ride &ride, double rideTime);

} // namespace gf
