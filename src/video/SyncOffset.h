#pragma once

#include "video/ClipLibrary.h"

namespace gf {

// ride time = video time + clipSyncOffset of the clip shown.
//
// A clip's offset is baseSyncOffset plus its offsetFromFirst when two or more clips are loaded
// and its name carries a recording time; otherwise just baseSyncOffset. Unknown ids get
// baseSyncOffset.
double clipSyncOffset(const ClipLibrary &library, const QString &clipId);
// The selected clip's offset (baseSyncOffset when none is selected): what the preview, the
// elevation profile and the export receive as `syncOffset`.
double syncOffset(const ClipLibrary &library);

// Stores the base so that the selected clip's offset becomes `seconds`; the other clips keep
// their place on the time line.
void setSyncOffsetForSelectedClip(ClipLibrary &library, double seconds);

// The Sync Offset control (a step or a committed typed value): sets the selected clip's offset
// and marks the sync as manual.
void setSyncOffsetByHand(ClipLibrary &library, double seconds);

// The Sync Wizard's "Apply Sync": `seconds` is the offset for the selected clip.
void applyWizardOffset(ClipLibrary &library, double seconds);

// The ride's absolute start changed (ride import, Strava); re-runs the timestamp auto-sync
// when the value differs.
void setRideStartUtc(ClipLibrary &library, std::optional<double> rideStartUtc);

// The workspace's timestamp auto-sync rule, run after every change of the clip list, of the
// ride's absolute start or of manualSyncActive. Skipped, with its log line, once the sync is
// manual.
void runTimestampAutoSync(ClipLibrary &library);

// Whether the workspace offers Auto Sync (and the Sync Wizard): a clip is selected and the ride
// has at least one sample.
bool autoSyncAvailable(const ClipLibrary &library, qsizetype ridePoints);

// The Auto Sync run as the workspace applies it: begin (pause, progress 0, result cleared),
// progress reports, then exactly one of complete or fail.
void beginAutoSync(ClipLibrary &library);
void setAutoSyncProgress(ClipLibrary &library, double fraction);
// rideStart in ride seconds, videoStart in video seconds; the base is computed against the clip
// selected now.
void completeAutoSync(ClipLibrary &library, double rideStart, double videoStart);
// Logs "Auto-sync failed: {error}"; progress becomes absent, offset and result stay as they are.
void failAutoSync(ClipLibrary &library, const QString &error);
// A run the user or the workspace stopped: progress becomes absent, nothing else changes.
void cancelAutoSync(ClipLibrary &library);

} // namespace gf
