/*
 * Derives the base sync offset from the recording times in clip names: the clips are ordered by
 * recording time, and the first clip's epoch seconds minus the ride's start is the offset, which
 * is logged with its inputs.
 */
#include "video/TimestampSync.h"

#include "telemetry/Units.h"
#include "video/ClipTimeline.h"
#include "video/LogNumber.h"
#include "video/VideoLog.h"

namespace gf {

std::optional<double> autoSyncFromTimestamps(double rideStartUtc, const QList<VideoClip> &clips)
{
    const QList<ClipOffsetEntry> ordered = orderClipsByRecordingTime(clips);
    if (ordered.isEmpty() || !ordered.first().timestamp)
        return std::nullopt;
    const ClipOffsetEntry &first = ordered.first();
    // A first clip at 5030 s and a ride start at 5000 s give +30.0 s.
    const double offset = static_cast<double>(*first.timestamp) - rideStartUtc;
    qCInfo(lcAutoSync).noquote() << "GPX start (UTC epoch):" << logNumber(rideStartUtc);
    qCInfo(lcAutoSync).noquote() << "First clip filename (UTC epoch):"
                                 << logNumber(static_cast<double>(*first.timestamp));
    qCInfo(lcAutoSync).noquote() << "Computed baseSyncOffset:" << formatFixed(offset, 1) + QLatin1Char('s');
    qCInfo(lcAutoSync).noquote() << "First clip:" << first.video.name;
    return offset;
}

} // namespace gf
