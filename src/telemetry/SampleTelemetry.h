#pragma once

#include "telemetry/TelemetryPoint.h"

namespace gf {

inline constexpr double SAMPLE_RIDE_SECONDS = 3600.0;

// A synthetic ride of one point per whole second a = 0, 1, … while a < durationSeconds: a loop
// around a fixed centre with every field present and slightly noisy values. Each call draws fresh
// noise. Any thread.
Ride generateSampleTelemetry(double durationSeconds = SAMPLE_RIDE_SECONDS);

} // namespace gf
