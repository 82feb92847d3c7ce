/*
 * Builds a synthetic ride for sample data: one point per second on a single loop around a fixed
 * centre. Each field is a mix of slow sine waves plus uniform noise from Qt's global random
 * generator.
 */
#include "telemetry/SampleTelemetry.h"

#include "telemetry/Units.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gf {

Ride generateSampleTelemetry(double durationSeconds)
{
    Ride ride;
    // A NaN, negative or absurd duration must not turn into no ride or into billions of points.
    if (!(durationSeconds > 0))
        return ride;
    // The cap limits a ride to 86400 points. The reserve matches the loop count: d = 90.5 runs a =
    // 0 … 90, which is 91 = ceil(90.5) points.
    const double d = std::min(durationSeconds, MAX_SAMPLE_RIDE_SECONDS);
    ride.reserve(static_cast<std::size_t>(std::ceil(d)));
    QRandomGenerator *random = QRandomGenerator::global();
    constexpr double pi = std::numbers::pi;
    for (double a = 0; a < d; a += 1) {
        // c runs from 0 up to just below 1, so the position makes one loop, f two cycles and h six
        // cycles.
        const double c = a / d;
        const double f = std::sin(4 * pi * c);
        const double h = 0.3 * std::sin(12 * pi * c);
        const double u1 = random->generateDouble();
        const double u2 = random->generateDouble();
        const double u3 = random->generateDouble();
        const double u4 = random->generateDouble();
        const double p = 25 + 8 * f + 5 * h + 2 * (u1 - 0.5);

        TelemetryPoint point;
        point.timestamp = a;
        point.lat = 51.5074 + 0.05 * std::sin(2 * pi * c);
        point.lon = -0.1278 + 0.08 * std::cos(2 * pi * c);
        point.speed = std::max(0.0, p);
        point.power = std::max(0.0, roundHalfUp(180 + 80 * f + 60 * h + 20 * (u2 - 0.5)));
        // Heart rate is rounded and then held between 60 and 200.
        point.heartRate = std::clamp(roundHalfUp(135 + 20 * f + 10 * h + 5 * (u3 - 0.5)), 60.0, 200.0);
        point.cadence = std::max(0.0, roundHalfUp(85 + 10 * f + 8 * (u4 - 0.5)));
        point.elevation = std::max(0.0, 200 + 150 * std::sin(2 * pi * c) + 50 * f);
        // Distance in metres is elapsed seconds times this point's speed in m/s: a = 100 at p = 27
        // km/h gives 750 m.
        point.distance = a * p / 3.6;
        point.temperature = 18 + 3 * std::sin(pi * c);
        ride.push_back(std::move(point));
    }
    return ride;
}

} // namespace gf
