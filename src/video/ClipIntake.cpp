#include "video/ClipIntake.h"

#include "video/NameOrder.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace gf {

namespace {

// Clips for the video files among `paths`, without ids yet.
QList<VideoClip> videoClipsFor(const QStringList &paths)
{
    QList<VideoClip> clips;
    for (const QString &path : paths) {
        if (isVideoFile(path))
            clips.append(videoClipForFile(path));
    }
    return clips;
}

QList<VideoClip> withNewIds(QList<VideoClip> clips)
{
    for (VideoClip &clip : clips)
        clip.id = newClipId();
    return clips;
}

} // namespace

bool isVideoFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    static const QMimeDatabase database;
    return database.mimeTypeForFile(info).name().startsWith(QLatin1String("video/"));
}

QList<VideoClip> takeFrontClips(const QStringList &paths)
{
    // Ids are handed out after sorting so that they count up in library order.
    return withNewIds(sortedByNaturalName(videoClipsFor(paths)));
}

QList<VideoClip> takeRearClips(const QStringList &paths)
{
    return withNewIds(videoClipsFor(paths));
}

std::optional<QString> takeRideFile(const QStringList &paths)
{
    if (paths.isEmpty() || !rideFileKind(QFileInfo(paths.first()).fileName()))
        return std::nullopt;
    return paths.first();
}

} // namespace gf
