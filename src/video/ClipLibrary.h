#pragma once

#include "video/VideoClip.h"

namespace gf {

// What the playback controls show beside Auto Sync: video time `videoStart` is ride time
// `gpxStart`.
struct AutoSyncResult
{
    double videoStart = 0.0; // seconds into the clip
    double gpxStart = 0.0;   // ride seconds
    bool operator==(const AutoSyncResult &) const = default;
};

// The clip and synchronisation slice of the workspace's state: a plain value that the workspace
// owns on the GUI thread and changes only through the operations below (and those of
// SyncOffset.h). Every operation that changes the front clip list re-runs the timestamp
// auto-sync, exactly as the workspace must after such a change.
struct ClipLibrary
{
    QList<VideoClip> videos;              // front clips, library order
    QList<VideoClip> rearVideos;          // rear clips, in the order added
    std::optional<QString> activeVideoId; // the selected front clip
    double duration = 0.0;                // length of the clip in the player, as it reported it
    bool isPlaying = false;               // requested play state
    double currentTime = 0.0;             // front position, video seconds

    std::optional<double> rideStartUtc;   // epoch seconds of ride time 0
    double baseSyncOffset = 0.0;          // seconds; the offset of a clip whose offsetFromFirst is 0
    bool manualSyncActive = false;        // set by the Sync Offset control or the wizard, never cleared
    std::optional<AutoSyncResult> autoSyncResult;
    std::optional<double> autoSyncProgress; // 0..1 while an Auto Sync runs

    double rearOffsetAdjust = 0.0;        // user's rear correction, seconds

    bool operator==(const ClipLibrary &) const = default;
};

// The clip of `videos` whose id is `activeVideoId`, or null.
const VideoClip *selectedClip(const ClipLibrary &library);

// A drop or pick: clips whose id is known update their record in place, new ones are appended in
// the given order; with nothing selected, the first given clip becomes selected.
void addClips(ClipLibrary &library, const QList<VideoClip> &clips);

// The measuring's second report of a drop: updates the records that still exist and adds nothing,
// so a clip removed in the meantime stays removed.
void updateClips(ClipLibrary &library, const QList<VideoClip> &clips);

// Selects a clip of `videos` and stops playback at 0, clearing the Auto Sync result. Unknown ids
// change nothing; returns whether the id was known.
bool selectClip(ClipLibrary &library, const QString &clipId);

// Takes a front clip out; a removed selection moves to the first remaining clip, or to none.
// Returns whether the id was known.
bool removeClip(ClipLibrary &library, const QString &clipId);

// The player's report of the loaded clip's length, in seconds.
void recordClipDuration(ClipLibrary &library, double seconds);

// Rear clips are appended as given; logs "[Gearframe] Rear cameras loaded: {n} clips".
void appendRearClips(ClipLibrary &library, const QList<VideoClip> &clips);

} // namespace gf
