/*
 * Finds when the ride starts moving: one pass for a sustained run, a second for the fallback.
 */
#include "video/RideStart.h"

namespace gf {

double detectRideStart(const Ride &ride, double minSpeedKmh, double minDurationSeconds)
{
    int runLength = 0;
    double runStart = 0.0;
    for (const TelemetryPoint &point : ride) {
        const double speed = point.speed.value_or(0.0);
        if (speed >= minSpeedKmh) {
            if (runLength == 0)
                runStart = point.timestamp;
            ++runLength;
            // Spans timestamps, not counts: samples 1 s apart at the defaults return at the sixth,
            // 5 s after the first.
            if (point.timestamp - runStart >= minDurationSeconds)
                return runStart;
        } else {
            runLength = 0;
        }
    }
    for (const TelemetryPoint &point : ride) {
        if (point.speed.value_or(0.0) > 1.0)
            return point.timestamp;
    }
    return 0.0;
}

} // namespace gf
