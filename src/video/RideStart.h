#pragma once

#include "telemetry/TelemetryPoint.h"

namespace gf {

// The ride time (seconds) at which the rider starts moving: the start of the first run of
// samples at `minSpeedKmh` or more lasting `minDurationSeconds`; failing that the first sample
// above 1 km/h; failing that 0. Absent speeds count as 0.
double detectRideStart(const Ride &ride, double minSpeedKmh = 3.0, double minDurationSeconds = 5.0);

} // namespace gf
