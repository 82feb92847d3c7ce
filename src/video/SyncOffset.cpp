/*
 * Keeps the library's ride-to-video offset as baseSyncOffset plus each clip's offsetFromFirst.
 * Setters take an offset meant for the selected clip and subtract that clip's shift before
 * storing. Manual entry sets manualSyncActive, which makes runTimestampAutoSync skip and so keeps
 * it from overwriting the base later. The begin, progress, complete, fail and cancel functions
 * track an auto-sync run through autoSyncProgress and autoSyncResult.
 */
#include "video/SyncOffset.h"

#include "telemetry/Units.h"
#include "video/ClipTimeline.h"
#include "video/ClipTimestamp.h"
#include "video/TimestampSync.h"
#include "video/VideoLog.h"

namespace gf {

namespace {

QString seconds1(double value)
{
    return formatFixed(value, 1) + QLatin1Char('s');
}

const VideoClip *findClip(const QList<VideoClip> &clips, const QString &clipId)
{
    for (const VideoClip &clip : clips) {
        if (clip.id == clipId)
            return &clip;
    }
    return nullptr;
}

// The offsetFromFirst of the selected clip when the time line has more than one clip, else 0.
double selectedTimelineShift(const ClipLibrary &library)
{
    if (library.videos.size() < 2 || !library.activeVideoId)
        return 0.0;
    return offsetFromFirst(*library.activeVideoId, library.videos);
}

} // namespace

double clipSyncOffset(const ClipLibrary &library, const QString &clipId)
{
    // An unknown id or a name without a timestamp gets the base with no shift.
    if (library.videos.size() < 2)
        return library.baseSyncOffset;
    const VideoClip *clip = findClip(library.videos, clipId);
    if (!clip || !parseClipTimestamp(clip->name))
        return library.baseSyncOffset;
    // Example: base 12 s with offsetFromFirst 300 gives 312 s.
    return library.baseSyncOffset + offsetFromFirst(clipId, library.videos);
}

double syncOffset(const ClipLibrary &library)
{
    if (!library.activeVideoId)
        return library.baseSyncOffset;
    return clipSyncOffset(library, *library.activeVideoId);
}

void setSyncOffsetForSelectedClip(ClipLibrary &library, double seconds)
{
    // Inverts clipSyncOffset for the active clip: asking 312 s where the shift is 300 stores base
    // 12, so syncOffset reads 312 for a clip with a timestamp in its name.
    library.baseSyncOffset = seconds - selectedTimelineShift(library);
}

void setSyncOffsetByHand(ClipLibrary &library, double seconds)
{
    setSyncOffsetForSelectedClip(library, seconds);
    // The auto-sync run after the switch finds manualSyncActive already set, so it only logs the
    // skip and changes nothing.
    const bool wasManual = library.manualSyncActive;
    library.manualSyncActive = true;
    if (!wasManual)
        runTimestampAutoSync(library);
}

void applyWizardOffset(ClipLibrary &library, double seconds)
{
    if (library.videos.size() >= 2 && library.activeVideoId) {
        const double fromFirst = offsetFromFirst(*library.activeVideoId, library.videos);
        library.baseSyncOffset = seconds - fromFirst;
        qCInfo(lcSyncWizard).noquote() << "Clip adjust:" << seconds1(fromFirst) + QLatin1String(", base:")
                                       << seconds1(library.baseSyncOffset);
    } else {
        library.baseSyncOffset = seconds;
    }
    const bool wasManual = library.manualSyncActive;
    library.manualSyncActive = true;
    // Stored as video time 0 matching ride time `seconds`, the same shape completeAutoSync stores.
    library.autoSyncResult = AutoSyncResult{0.0, seconds};
    qCInfo(lcSyncWizard).noquote() << "Applied offset:" << seconds1(seconds) << "for active clip";
    if (!wasManual)
        runTimestampAutoSync(library);
}

void setRideStartUtc(ClipLibrary &library, std::optional<double> rideStartUtc)
{
    // An unchanged value returns early, so repeated calls do not rerun or relog auto-sync.
    if (library.rideStartUtc == rideStartUtc)
        return;
    library.rideStartUtc = rideStartUtc;
    runTimestampAutoSync(library);
}

void runTimestampAutoSync(ClipLibrary &library)
{
    if (library.manualSyncActive) {
        qCInfo(lcVideoWorkspace) << "Skipping auto-sync — manual sync is active";
        return;
    }
    if (!library.rideStartUtc || library.videos.isEmpty())
        return;
    const std::optional<double> offset = autoSyncFromTimestamps(*library.rideStartUtc, library.videos);
    if (!offset)
        return;
    qCInfo(lcVideoWorkspace).noquote() << "Auto-sync from timestamps: baseSyncOffset =" << seconds1(*offset);
    library.baseSyncOffset = *offset;
    library.autoSyncResult = AutoSyncResult{0.0, *offset};
}

bool autoSyncAvailable(const ClipLibrary &library, qsizetype ridePoints)
{
    return selectedClip(library) != nullptr && ridePoints > 0;
}

void beginAutoSync(ClipLibrary &library)
{
    library.isPlaying = false;
    library.autoSyncProgress = 0.0;
    // Progress 0 marks a run in flight; failAutoSync and cancelAutoSync reset it to none.
    library.autoSyncResult.reset();
}

void setAutoSyncProgress(ClipLibrary &library, double fraction)
{
    library.autoSyncProgress = fraction;
}

void completeAutoSync(ClipLibrary &library, double rideStart, double videoStart)
{
    // Example: ride start 40 s and video start 10 s give 30 s; with offsetFromFirst 300 the base
    // becomes −270, so clipSyncOffset gives 30 back for a timestamped clip.
    const double clipOffset = rideStart - videoStart;
    qCInfo(lcAutoSync).noquote() << "Auto-sync offset for this clip:" << seconds1(clipOffset);
    const VideoClip *selected = selectedClip(library);
    const double fromFirst = selected ? offsetFromFirst(selected->id, library.videos) : 0.0;
    const double base = clipOffset - fromFirst;
    qCInfo(lcAutoSync).noquote() << "Clip's offsetFromFirst:"
                                 << seconds1(fromFirst) + QLatin1String(", base offset:") << seconds1(base);
    library.baseSyncOffset = base;
    library.autoSyncResult = AutoSyncResult{videoStart, rideStart};
    library.autoSyncProgress = 1.0;
}

void failAutoSync(ClipLibrary &library, const QString &error)
{
    qCWarning(lcAutoSync).noquote() << "Auto-sync failed:" << error;
    library.autoSyncProgress.reset();
}

void cancelAutoSync(ClipLibrary &library)
{
    library.autoSyncProgress.reset();
}

} // namespace gf
