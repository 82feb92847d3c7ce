#pragma once

#include "video/VideoClip.h"

namespace gf {

// How far the rear camera started after the front camera, from the rear file's creation_time
// and the first front clip's name (plain name order, recording time at the start of the name).
struct RearDetection
{
    double offset = 0.0;      // seconds: rear start − front start (positive: rear started later)
    QString frontStart;       // the front moment as a time of day in the user's locale
    QString rearStart;        // the rear moment likewise
    double frontStartUtc = 0; // epoch seconds
    double rearStartUtc = 0;  // epoch seconds
};

// Reads the rear clip's creation_time in-process (the media probe; nothing external runs) and
// compares it with the front recording time. None, with a "[Gearframe RearSync] …" warning, when
// either moment is unknown. Blocks on file I/O (bounded by the probe's time limit): call it off
// the GUI thread.
std::optional<RearDetection> detectRearSyncOffset(const QList<VideoClip> &frontClips, const QString &rearUrl);

} // namespace gf
