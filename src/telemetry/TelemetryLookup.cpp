/*
 * Answers time queries on a ride. telemetryAtTime uses a binary search, which relies on timestamps
 * in non-decreasing order, and blends each field of the two neighbours. nearestPoint and
 * firstPointNear scan from the start.
 */
#include "telemetry/TelemetryLookup.h"

#include <cmath>

namespace gf {

namespace {

std::optional<double> blend(const std::optional<double> &a, const std::optional<double> &b, double f)
{
    // A gap in one neighbour is not a value to fade towards: the other neighbour's reading stands.
    if (a && b)
        return *a + (*b - *a) * f;
    return a ? a : b;
}

} // namespace

std::optional<TelemetryPoint> telemetryAtTime(const Ride &ride, double videoTime, double syncOffset)
{
    if (ride.empty())
        return std::nullopt;
    const double t = videoTime + syncOffset;
    if (!(t > ride.front().timestamp)) // also a NaN time: the first point is the only sane answer
        return ride.front();
    if (t >= ride.back().timestamp)
        return ride.back();

    std::size_t lo = 0;
    std::size_t hi = ride.size() - 1;
    // Loop invariant: ride[lo].timestamp ≤ t < ride[hi].timestamp. The loop ends when the two
    // indices are adjacent.
    while (lo + 1 < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (ride[mid].timestamp <= t)
            lo = mid;
        else
            hi = mid;
    }
    const TelemetryPoint &a = ride[lo];
    const TelemetryPoint &b = ride[hi];
    if (a.timestamp == b.timestamp)
        return a;
    // Points at 10 s and 12 s with t = 10.5 give f = 0.25, so powers of 200 and 240 blend to 210.
    const double f = (t - a.timestamp) / (b.timestamp - a.timestamp);

    TelemetryPoint p;
    p.timestamp = t;
    p.lat = blend(a.lat, b.lat, f);
    p.lon = blend(a.lon, b.lon, f);
    p.elevation = blend(a.elevation, b.elevation, f);
    p.heartRate = blend(a.heartRate, b.heartRate, f);
    p.cadence = blend(a.cadence, b.cadence, f);
    p.power = blend(a.power, b.power, f);
    p.temperature = blend(a.temperature, b.temperature, f);
    p.distance = blend(a.distance, b.distance, f);
    p.speed = blend(a.speed, b.speed, f);
    return p;
}

std::optional<TelemetryPoint> nearestPoint(const Ride &ride, double rideTime)
{
    if (ride.empty())
        return std::nullopt;
    std::size_t best = 0;
    double bestGap = std::fabs(ride.front().timestamp - rideTime);
    for (std::size_t i = 1; i < ride.size(); ++i) {
        const double gap = std::fabs(ride[i].timestamp - rideTime);
        // Strictly less, so on a tie the earlier point stays.
        if (gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    return ride[best];
}

std::optional<TelemetryPoint> firstPointNear(const Ride &ride, double rideTime)
{
    for (const TelemetryPoint &p : ride) {
        // The first point in ride order less than one second away wins, even when a later one is
        // closer.
        if (std::fabs(p.timestamp - rideTime) < 1.0)
            return p;
    }
    return std::nullopt;
}

} // namespace gf
