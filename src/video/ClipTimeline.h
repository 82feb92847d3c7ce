#pragma once

#include "video/VideoClip.h"

namespace gf {

// One clip placed on the clip time line by the recording time in its name.
struct ClipOffsetEntry
{
    VideoClip video;
    std::optional<qint64> timestamp; // recording time, epoch seconds (parseClipTimestamp)
    double offsetFromFirst = 0.0;    // seconds after the earliest recording time; 0 without one
};

// Clips with a recording time first, by that time (ties keep list order), then the others in
// list order.
QList<ClipOffsetEntry> orderClipsByRecordingTime(const QList<VideoClip> &clips);

// The clip's `offsetFromFirst` among `clips`; 0 when the id is unknown or the name has no time.
double offsetFromFirst(const QString &clipId, const QList<VideoClip> &clips);

} // namespace gf
