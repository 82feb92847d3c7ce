#pragma once

#include <optional>
#include <vector>

namespace gf {

// One sample of a ride. Every field but `timestamp` may be absent, which is not the same as 0:
// a power meter reading 0 W is a reading, a ride without a power meter has none.
struct TelemetryPoint
{
    double timestamp = 0.0;               // seconds since the ride's first sample
    std::optional<double> lat;            // decimal degrees
    std::optional<double> lon;            // decimal degrees
    std::optional<double> elevation;      // metres
    std::optional<double> heartRate;      // beats per minute
    std::optional<double> cadence;        // crank revolutions per minute
    std::optional<double> power;          // watts
    std::optional<double> temperature;    // degrees Celsius
    std::optional<double> distance;       // metres since the start, cumulative
    std::optional<double> speed;          // km/h

    bool operator==(const TelemetryPoint &) const = default;
};

// A ride in source order; timestamps never decrease. Empty means no ride is loaded.
using Ride = std::vector<TelemetryPoint>;

} // namespace gf
