/*
 * Free operations on the ClipLibrary value: adding, updating, selecting and removing front clips,
 * recording the player's duration, and appending rear clips. Clips are found by id with linear
 * scans. These operations set activeVideoId only to an id present in videos, or clear it. Each
 * change to the front list, or to the selected clip's duration, ends with runTimestampAutoSync so
 * the sync state follows the clips.
 */
#include "video/ClipLibrary.h"

#include "video/SyncOffset.h"
#include "video/VideoLog.h"

#include <algorithm>

namespace gf {

namespace {

// Returns the first match by id. The pointer goes stale after any append to or erase from the
// list.
VideoClip *findClip(QList<VideoClip> &clips, const QString &clipId)
{
    for (VideoClip &clip : clips) {
        if (clip.id == clipId)
            return &clip;
    }
    return nullptr;
}

bool hasClip(const QList<VideoClip> &clips, const QString &clipId)
{
    return std::any_of(clips.begin(), clips.end(), [&](const VideoClip &c) { return c.id == clipId; });
}

} // namespace

const VideoClip *selectedClip(const ClipLibrary &library)
{
    if (!library.activeVideoId)
        return nullptr;
    for (const VideoClip &clip : library.videos) {
        if (clip.id == *library.activeVideoId)
            return &clip;
    }
    return nullptr;
}

void addClips(ClipLibrary &library, const QList<VideoClip> &clips)
{
    // An empty drop leaves the selection as it is and does not re-run auto-sync.
    if (clips.isEmpty())
        return;
    for (const VideoClip &clip : clips) {
        // Duplicate ids within one call collapse: the first is appended and the later one
        // overwrites it.
        if (VideoClip *stored = findClip(library.videos, clip.id))
            *stored = clip;
        else
            library.videos.append(clip);
    }
    // An existing selection is kept even when the clips are new.
    if (!library.activeVideoId)
        library.activeVideoId = clips.first().id;
    runTimestampAutoSync(library);
}

void updateClips(ClipLibrary &library, const QList<VideoClip> &clips)
{
    bool changed = false;
    for (const VideoClip &clip : clips) {
        if (VideoClip *stored = findClip(library.videos, clip.id)) {
            *stored = clip;
            changed = true;
        }
    }
    // When every given clip was already removed, nothing is selected and auto-sync is not re-run.
    if (!changed)
        return;
    if (!library.activeVideoId) {
        // The first given clip that still exists becomes selected.
        for (const VideoClip &clip : clips) {
            if (hasClip(library.videos, clip.id)) {
                library.activeVideoId = clip.id;
                break;
            }
        }
    }
    runTimestampAutoSync(library);
}

bool selectClip(ClipLibrary &library, const QString &clipId)
{
    if (!hasClip(library.videos, clipId))
        return false;
    library.activeVideoId = clipId;
    // Reselecting the already active clip still stops playback and rewinds.
    library.isPlaying = false;
    library.currentTime = 0.0;
    library.autoSyncResult.reset();
    return true;
}

bool removeClip(ClipLibrary &library, const QString &clipId)
{
    const auto it = std::find_if(library.videos.begin(), library.videos.end(),
                                 [&](const VideoClip &c) { return c.id == clipId; });
    if (it == library.videos.end())
        return false;
    library.videos.erase(it);
    if (library.activeVideoId == clipId) {
        if (library.videos.isEmpty())
            library.activeVideoId.reset();
        else
            library.activeVideoId = library.videos.first().id;
    }
    runTimestampAutoSync(library);
    return true;
}

void recordClipDuration(ClipLibrary &library, double seconds)
{
    library.duration = seconds;
    // The library duration is stored even with no selection. Auto-sync re-runs only when the
    // selected clip is found.
    if (!library.activeVideoId)
        return;
    if (VideoClip *clip = findClip(library.videos, *library.activeVideoId)) {
        clip->duration = seconds;
        runTimestampAutoSync(library);
    }
}

void appendRearClips(ClipLibrary &library, const QList<VideoClip> &clips)
{
    if (clips.isEmpty())
        return;
    // Rear clips are not checked for duplicate ids and do not trigger auto-sync.
    library.rearVideos += clips;
    qCInfo(lcVideoWorkspace).noquote() << "Rear cameras loaded:" << clips.size() << "clips";
}

} // namespace gf
