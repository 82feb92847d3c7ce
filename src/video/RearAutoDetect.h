#pragma once

#include "video/ClipLibrary.h"
#include "video/RearSyncDetector.h"

namespace gf {

inline constexpr auto REAR_DETECT_NO_RESULT_ALERT =
    "Could not auto-detect. Use the scrubbers to manually sync — find a landmark visible in both cameras.";
inline constexpr auto REAR_DETECT_UNAVAILABLE_ALERT =
    "Auto-detect requires the desktop app with ffprobe installed. Use the scrubbers to manually sync.";

// What pressing Auto Detect Sync comes to: the alert to show, and the new rearOffsetAdjust when
// the detection gave one (none leaves it unchanged).
struct RearAutoDetectOutcome
{
    QString alert;
    std::optional<RearDetection> detection;
    std::optional<double> rearOffsetAdjust;
};

// The text of the success alert.
QString rearDetectionAlert(const RearDetection &detection);

// When the detection could not run at all (its worker could not be started, say):
// logs "[Gearframe] Auto-detect rear sync failed: {error}" and returns the alert to show.
QString rearAutoDetectFailed(const QString &error);

// Runs the detection for the front clip now selected (the first front clip in plain name order
// when none is) against the rear clip paired with it, and works out the correction that makes
// both pictures show the same moment: with the selected clip recorded at f and the paired rear
// clip created at s, the total rear offset must be f − s. Blocks on the probe: run it off the
// GUI thread on a copy of the state (QtConcurrent::run with a QFutureWatcher), then store
// `rearOffsetAdjust` when it is set.
RearAutoDetectOutcome autoDetectRearSync(const ClipLibrary &library);

} // namespace gf
