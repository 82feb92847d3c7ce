/*
 * Places the front clips on one time line, either by the recording times at the start of their
 * names or end to end by duration. It then uses that line to find which clip, and which local time
 * in it, holds a given ride time. findExportPeak chains findPeak, locateClipAtRideTime and a log
 * line, so its result carries both the ride time of the peak and the position inside its clip. A
 * clip of unknown duration counts as 60 seconds in every length and span computed here.
 */
#include "export/ExportTimeline.h"

#include "telemetry/TelemetryLog.h"
#include "telemetry/Units.h"
#include "video/ClipTimestamp.h"
#include "video/VideoLog.h"

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

constexpr double kUnknownDuration = 60;

double lengthOf(const VideoClip &clip)
{
    return clip.duration.value_or(kUnknownDuration);
}

} // namespace

QList<ClipTimelineEntry> buildExportTimeline(const QList<VideoClip> &clips)
{
    QList<ClipTimelineEntry> timeline;
    if (clips.isEmpty())
        return timeline;

    QList<std::pair<qint64, VideoClip>> timed;
    // Clips without a leading timestamp never enter the timed list. So once two or more clips
    // carry one, the others are left off the timeline entirely.
    for (const VideoClip &clip : clips) {
        if (const auto time = parseLeadingTimestamp(clip.name))
            timed.append({*time, clip});
    }
    if (timed.size() >= 2) {
        // The stable sort keeps clips with equal timestamps in their input order, and offsets are
        // measured from the earliest clip.
        std::stable_sort(timed.begin(), timed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        const qint64 first = timed.first().first;
        for (const auto &[time, clip] : timed)
            timeline.append({clip, double(time - first), double(time)});
        qCInfo(lcTimeline).noquote() << QStringLiteral("Built from %1 clips with filename timestamps. First: %2, Last: %3, span: %4s")
                                            .arg(timeline.size())
                                            .arg(timeline.first().video.name, timeline.last().video.name)
                                            .arg(timeline.last().offsetFromFirst, 0, 'f', 0);
        return timeline;
    }

    qCInfo(lcTimeline).noquote() << "No filename timestamps found, using cumulative durations";
    // Here absoluteTime equals offsetFromFirst; clip lengths 30 and unknown give offsets 0 and 30.
    double offset = 0;
    for (const VideoClip &clip : clips) {
        timeline.append({clip, offset, offset});
        offset += lengthOf(clip);
    }
    return timeline;
}

double timelineSpan(const QList<ClipTimelineEntry> &timeline)
{
    if (timeline.isEmpty())
        return 0;
    return timeline.last().offsetFromFirst + lengthOf(timeline.last().video);
}

std::optional<ClipLocation> locateClipAtRideTime(const QList<ClipTimelineEntry> &timeline, double rideTime,
                                                 double baseSyncOffset)
{
    if (timeline.isEmpty())
        return std::nullopt;
    for (int i = 0; i < timeline.size(); ++i) {
        const double start = baseSyncOffset + timeline[i].offsetFromFirst;
        // Intervals are half-open and scanned in order. A time on a shared boundary therefore
        // belongs to the later clip, and overlapping clips resolve to the first.
        if (start <= rideTime && rideTime < start + lengthOf(timeline[i].video))
            return ClipLocation{timeline[i].video, rideTime - start, start, i};
    }
    // This fallback covers a time in a gap or outside every clip. For example, take clips at 0 and
    // 100 (60 s each) with base offset 10. Ride time 175 sees middles 40 and 140, so clip 1 is
    // chosen at local time 65. A time before the chosen clip clamps to 0, and ties keep the
    // earlier clip.
    int nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < timeline.size(); ++i) {
        const double middle = baseSyncOffset + timeline[i].offsetFromFirst + lengthOf(timeline[i].video) / 2;
        const double distance = std::abs(middle - rideTime);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    const double start = baseSyncOffset + timeline[nearest].offsetFromFirst;
    return ClipLocation{timeline[nearest].video, std::max(0.0, rideTime - start), start, nearest};
}

std::optional<ExportPeak> findExportPeak(const Ride &ride, const QList<ClipTimelineEntry> &timeline,
                                         double baseSyncOffset, PeakMetric metric)
{
    if (ride.empty() || timeline.isEmpty())
        return std::nullopt;
    const Peak peak = findPeak(ride, metric);
    // A peak of exactly 0 counts as no peak.
    if (peak.value == 0)
        return std::nullopt;
    const double t = ride[peak.index].timestamp;
    const auto location = locateClipAtRideTime(timeline, t, baseSyncOffset);
    if (!location)
        return std::nullopt;
    const ExportPeak result{peak.value, t, t, location->clip.name, location->clipSyncOffset, location->localTime};
    if (metric == PeakMetric::Power) {
        qCInfo(lcGearframe).noquote()
            << QStringLiteral("Peak power: %1W at telemetryTime=%2s (%3 into ride), clip=\"%4\", localTime=%5s, clipSyncOffset=%6")
                   .arg(peak.value)
                   .arg(t, 0, 'f', 0)
                   .arg(formatClock(t), result.clipName)
                   .arg(result.localTime, 0, 'f', 1)
                   .arg(result.clipSyncOffset, 0, 'f', 1);
    } else {
        qCInfo(lcGearframe).noquote() << QStringLiteral("Peak speed: %1 at telemetryTime=%2s, clip=\"%3\"")
                                             .arg(peak.value, 0, 'f', 1)
                                             .arg(t, 0, 'f', 0)
                                             .arg(result.clipName);
    }
    return result;
}

} // namespace gf
