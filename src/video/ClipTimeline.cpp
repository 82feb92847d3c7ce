/*
 * Places clips on a time line by the recording time parsed from each name, giving every timed clip
 * its seconds after the earliest one. offsetFromFirst rebuilds that ordering on each call.
 */
#include "video/ClipTimeline.h"

#include "video/ClipTimestamp.h"

#include <algorithm>

namespace gf {

QList<ClipOffsetEntry> orderClipsByRecordingTime(const QList<VideoClip> &clips)
{
    QList<ClipOffsetEntry> timed;
    QList<ClipOffsetEntry> untimed;
    for (const VideoClip &clip : clips) {
        ClipOffsetEntry entry{clip, parseClipTimestamp(clip.name), 0.0};
        (entry.timestamp ? timed : untimed).append(std::move(entry));
    }
    // A stable sort keeps clips with equal timestamps in their input order.
    std::stable_sort(timed.begin(), timed.end(), [](const ClipOffsetEntry &a, const ClipOffsetEntry &b) {
        return *a.timestamp < *b.timestamp;
    });
    if (!timed.isEmpty()) {
        const qint64 first = *timed.first().timestamp;
        for (ClipOffsetEntry &entry : timed)
            entry.offsetFromFirst = static_cast<double>(*entry.timestamp - first);
    }
    return timed + untimed;
}

double offsetFromFirst(const QString &clipId, const QList<VideoClip> &clips)
{
    for (const ClipOffsetEntry &entry : orderClipsByRecordingTime(clips)) {
        if (entry.video.id == clipId)
            return entry.offsetFromFirst;
    }
    // An unknown id gives 0, the same value as the earliest or an untimed clip.
    return 0.0;
}

} // namespace gf
