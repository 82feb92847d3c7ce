#pragma once

#include "video/VideoClip.h"

namespace gf {

// The base sync offset from clock times: the earliest recording time among the clips' names
// minus the ride's absolute start (both epoch seconds). None when no clip name carries a time.
// Logs the four "[Gearframe AutoSync] …" lines when it finds one.
std::optional<double> autoSyncFromTimestamps(double rideStartUtc, const QList<VideoClip> &clips);

} // namespace gf
