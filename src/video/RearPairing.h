#pragma once

#include "video/VideoClip.h"

namespace gf {

// The rear clip to show with the selected front clip. timeOffset = rear video time − front video
// time for the same moment, seconds.
struct RearMatch
{
    std::optional<QString> url;
    double timeOffset = 0.0;
    bool operator==(const RearMatch &) const = default;
};

inline constexpr double REAR_SEGMENT_SECONDS = 30.0;

// Pairs by the nearest recording time in the names; else takes the rear clips as back-to-back
// 30-second segments from the first front clip's start (so the pairing moves with the position
// `frontPosition`, video seconds); else the first rear clip at offset 0.
RearMatch pairRearClip(const VideoClip *selectedFront, const QList<VideoClip> &rearClips,
                       const QList<VideoClip> &frontClips, double frontPosition);

// What the preview and the export use: the pairing's offset plus the user's correction.
double totalRearOffset(const RearMatch &match, double rearOffsetAdjust);
// The correction that makes the total equal `wantedTotal` (rear scrubbing, Auto Detect).
double rearOffsetAdjustFor(const RearMatch &match, double wantedTotal);
// Where the rear picture is shown for a front position: never before its start.
double rearVideoTime(double frontPosition, double totalOffset);

} // namespace gf
