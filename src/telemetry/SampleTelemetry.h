#pragma once

#include "telemetry/TelemetryPoint.h"

namespace gf {

inline constexpr double SAMPLE_RIDE_SECONDS = 3600.0;
// No video runs longer than a day; a longer duration is a broken one and is cut to this.
inline constexpr double MAX_SAMPLE_RIDE_SECONDS = 86400.0;

// A synthetic ride of one point per whole second a = 0, 1, … while a < durationSeconds: a loop
// around a fixed centre with every field present and slightly noisy values. Each call draws fresh
// noise. A duration that is not positive gives no points. Any thread.
Ride generateSampleTelemetry(double durationSeconds = SAMPLE_RIDE_SECONDS);

} // namespace gf
