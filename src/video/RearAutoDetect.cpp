#include "video/RearAutoDetect.h"

#include "telemetry/Units.h"
#include "video/ClipTimestamp.h"
#include "video/NameOrder.h"
#include "video/RearPairing.h"
#include "video/VideoLog.h"

namespace gf {

namespace {

// The front clip's start in epoch seconds, by the same reading the detection uses for its
// reference clip, or by a time anywhere in the name.
std::optional<qint64> frontRecordingTime(const VideoClip &clip)
{
    if (const std::optional<qint64> leading = parseLeadingTimestamp(clip.name))
        return leading;
    return parseClipTimestamp(clip.name);
}

} // namespace

QString rearDetectionAlert(const RearDetection &detection)
{
    return QStringLiteral("Auto-detected rear sync!\n\nFront started: %1\nRear started: %2\nOffset: %3s")
        .arg(detection.frontStart, detection.rearStart, formatFixed(detection.offset, 1));
}

QString rearAutoDetectFailed(const QString &error)
{
    qCWarning(lcVideoWorkspace).noquote() << "Auto-detect rear sync failed:" << error;
    return QString::fromUtf8(REAR_DETECT_UNAVAILABLE_ALERT);
}

RearAutoDetectOutcome autoDetectRearSync(const ClipLibrary &library)
{
    RearAutoDetectOutcome outcome;
    outcome.alert = QString::fromUtf8(REAR_DETECT_NO_RESULT_ALERT);
    if (library.rearVideos.isEmpty() || library.videos.isEmpty()) {
        // Nothing to probe or nothing to compare with; the detection logs which.
        outcome.detection = detectRearSyncOffset(
            library.videos, library.rearVideos.isEmpty() ? QString() : library.rearVideos.first().url);
        return outcome;
    }

    const VideoClip *selected = selectedClip(library);
    const VideoClip target = selected ? *selected : sortedByPlainName(library.videos).first();
    const double position = selected ? library.currentTime : 0.0;
    const RearMatch match = pairRearClip(&target, library.rearVideos, library.videos, position);
    const QString rearUrl = match.url.value_or(library.rearVideos.first().url);

    outcome.detection = detectRearSyncOffset(library.videos, rearUrl);
    if (!outcome.detection)
        return outcome;
    const std::optional<qint64> targetStart = frontRecordingTime(target);
    if (!targetStart) {
        // The rear moment is known but not where the shown front clip lies: applying the offset
        // would misalign the pictures, so the user aligns them by hand.
        outcome.detection.reset();
        return outcome;
    }
    const double wantedTotal = static_cast<double>(*targetStart) - outcome.detection->rearStartUtc;
    outcome.rearOffsetAdjust = rearOffsetAdjustFor(match, wantedTotal);
    outcome.alert = rearDetectionAlert(*outcome.detection);
    return outcome;
}

} // namespace gf
