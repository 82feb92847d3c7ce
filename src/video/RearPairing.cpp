/*
 * Pairs a rear clip with the selected front clip, trying in turn the nearest recording time among
 * rear names, back-to-back 30-second segments from the first front clip's time, and the first rear
 * clip. The other functions are arithmetic on RearMatch.timeOffset; rearOffsetAdjustFor inverts
 * totalRearOffset.
 */
#include "video/RearPairing.h"

#include "video/ClipTimestamp.h"
#include "video/NameOrder.h"

#include <algorithm>
#include <cmath>

namespace gf {

RearMatch pairRearClip(const VideoClip *selectedFront, const QList<VideoClip> &rearClips,
                       const QList<VideoClip> &frontClips, double frontPosition)
{
    if (rearClips.isEmpty() || !selectedFront)
        return {};
    const QList<VideoClip> rear = sortedByNaturalName(rearClips);
    const std::optional<qint64> front = parseClipTimestamp(selectedFront->name);
    const std::optional<qint64> firstRear = parseClipTimestamp(rear.first().name);

    // Needs a time in the first rear clip in natural order; later rear clips without one are
    // skipped.
    if (front && firstRear) {
        const VideoClip *nearest = nullptr;
        qint64 nearestStart = 0;
        for (const VideoClip &clip : rear) {
            const std::optional<qint64> start = parseClipTimestamp(clip.name);
            if (!start)
                continue;
            // Strict < keeps the earlier clip in natural order on a tie; front 12:00:10 paired
            // with rear 12:00:00 gives offset 10.
            if (!nearest || std::llabs(*front - *start) < std::llabs(*front - nearestStart)) {
                nearest = &clip;
                nearestStart = *start;
            }
        }
        return {nearest->url, static_cast<double>(*front - nearestStart)};
    }

    if (front) {
        const QList<VideoClip> fronts = sortedByNaturalName(frontClips);
        const std::optional<qint64> firstFront =
            fronts.isEmpty() ? std::nullopt : parseClipTimestamp(fronts.first().name);
        if (firstFront) {
            const double sinceFirst = static_cast<double>(*front - *firstFront) + frontPosition;
            // Example: a front clip named 65 s after the first front clip at position 10 gives 75
            // s, segment 2, so the third rear clip at offset 75 − 60 − 10 = 5; k is capped at the
            // last rear clip.
            const double segment = std::floor(sinceFirst / REAR_SEGMENT_SECONDS);
            const double k = std::min(segment, static_cast<double>(rear.size() - 1));
            if (k >= 0) {
                const auto index = static_cast<qsizetype>(k);
                return {rear.at(index).url, (sinceFirst - REAR_SEGMENT_SECONDS * k) - frontPosition};
            }
        }
    }

    return {rear.first().url, 0.0};
}

double totalRearOffset(const RearMatch &match, double rearOffsetAdjust)
{
    return match.timeOffset + rearOffsetAdjust;
}

double rearOffsetAdjustFor(const RearMatch &match, double wantedTotal)
{
    return wantedTotal - match.timeOffset;
}

double rearVideoTime(double frontPosition, double totalOffset)
{
    return std::max(0.0, frontPosition + totalOffset);
}

} // namespace gf
