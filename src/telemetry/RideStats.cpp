/*
 * Makes one pass over a ride, keeping for each field a presence flag and a running maximum, plus
 * the lowest elevation and the span from the first timestamp to the last.
 */
#include "telemetry/RideStats.h"

#include <limits>

namespace gf {

RideStats computeRideStats(const Ride &ride)
{
    RideStats s;
    double minElevation = std::numeric_limits<double>::infinity();
    // Any present value sets the flag; the maximum only rises above its starting 0.
    auto take = [](const std::optional<double> &v, bool &has, double &max) {
        if (!v)
            return;
        has = true;
        if (*v > max)
            max = *v;
    };
    for (const TelemetryPoint &p : ride) {
        take(p.speed, s.hasSpeed, s.maxSpeed);
        take(p.heartRate, s.hasHeartRate, s.maxHR);
        take(p.power, s.hasPower, s.maxPower);
        take(p.cadence, s.hasCadence, s.maxCadence);
        take(p.elevation, s.hasElevation, s.maxElevation);
        if (p.elevation && *p.elevation < minElevation)
            minElevation = *p.elevation;
    }
    // An infinity left unchanged means no point had an elevation.
    s.minElevation = minElevation == std::numeric_limits<double>::infinity() ? 0.0 : minElevation;
    if (!ride.empty())
        s.totalDuration = ride.back().timestamp - ride.front().timestamp;
    return s;
}

} // namespace gf
