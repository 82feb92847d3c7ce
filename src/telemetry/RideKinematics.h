#pragma once

#include "telemetry/TelemetryPoint.h"

// Distance and speed shared by the ride file readers.
namespace gf {

inline constexpr double KMH_PER_MPS = 3.6;

// Rides of more than 5 points: each point's speed becomes the mean of the raw speeds (an absent
// one counts as 0) of points i−2 … i+2, the window shrinking at the ends. The means are taken over
// the raw values, never over speeds already smoothed. Shorter rides are left as they are.
void smoothSpeeds(Ride &ride);

// Completes a ride read from a device file (TCX, FIT). A point without a recorded distance gets the
// previous point's distance plus the great-circle step from the last known position (0 for the
// first point), so distance stays cumulative through gaps. A point without a recorded speed gets
// one derived from distance over time since the last point with a measured distance (recorded or
// from a position), as for GPX (first point 0; none where time does not advance, and none for a
// point that measured no distance at all);
// when the file recorded no speed at all, the derived speeds are smoothed as GPX speeds are.
void completeDeviceRide(Ride &ride);

} // namespace gf
