#include "telemetry/RideKinematics.h"

#include "telemetry/GeoDistance.h"

#include <algorithm>
#include <vector>

namespace gf {

void smoothSpeeds(Ride &ride)
{
    constexpr std::size_t halfWidth = 2;
    const std::size_t n = ride.size();
    if (n <= 5)
        return;
    std::vector<double> raw(n);
    for (std::size_t i = 0; i < n; ++i)
        raw[i] = ride[i].speed.value_or(0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t first = i >= halfWidth ? i - halfWidth : 0;
        const std::size_t last = std::min(n - 1, i + halfWidth);
        double sum = 0;
        for (std::size_t j = first; j <= last; ++j)
            sum += raw[j];
        ride[i].speed = sum / static_cast<double>(last - first + 1);
    }
}

void completeDeviceRide(Ride &ride)
{
    // `measured`: the point's distance comes from the file or from a position, not carried over a
    // gap. Speeds are derived between measured points only, so a pause marker holding nothing but a
    // time cannot turn the distance covered during the pause into one impossible step.
    std::vector<bool> measured(ride.size(), false);
    const TelemetryPoint *lastPositioned = nullptr;
    double previousDistance = 0;
    for (std::size_t i = 0; i < ride.size(); ++i) {
        TelemetryPoint &p = ride[i];
        const bool positioned = p.lat && p.lon;
        measured[i] = p.distance || positioned;
        if (!p.distance) {
            double step = 0;
            if (positioned && lastPositioned)
                step = haversineDistance(*lastPositioned->lat, *lastPositioned->lon, *p.lat, *p.lon);
            p.distance = previousDistance + step;
        }
        previousDistance = *p.distance;
        if (positioned)
            lastPositioned = &p;
    }

    const bool recordedSpeed = std::any_of(ride.begin(), ride.end(), [](const TelemetryPoint &p) { return p.speed; });
    std::optional<std::size_t> lastMeasured;
    for (std::size_t i = 0; i < ride.size(); ++i) {
        TelemetryPoint &p = ride[i];
        if (!p.speed) {
            if (i == 0) {
                p.speed = 0.0;
            } else if (measured[i] && lastMeasured) {
                const TelemetryPoint &from = ride[*lastMeasured];
                const double dt = p.timestamp - from.timestamp;
                // A distance that runs backwards (a sensor reset) is no movement, not a negative speed.
                if (dt > 0)
                    p.speed = std::max(0.0, *p.distance - *from.distance) / dt * KMH_PER_MPS;
            }
        }
        if (measured[i])
            lastMeasured = i;
    }
    // Derived speeds jitter with every GPS step; measured ones come smoothed by the device.
    if (!recordedSpeed)
        smoothSpeeds(ride);
}

} // namespace gf
