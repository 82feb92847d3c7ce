/*
 * Makes VideoClip values from file paths, with ids built from the current time plus a process-wide
 * counter.
 */
#include "video/VideoClip.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

#include <atomic>

namespace gf {

QString VideoClip::localPath() const
{
    return QUrl(url).toLocalFile();
}

QString newClipId()
{
    // The counter is atomic, so calls in the same millisecond on different threads still get
    // distinct numbers.
    static std::atomic<quint64> counter{0};
    const quint64 n = ++counter;
    return QStringLiteral("video-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(n);
}

VideoClip makeVideoClip(const QString &path)
{
    VideoClip clip = videoClipForFile(path);
    clip.id = newClipId();
    return clip;
}

VideoClip videoClipForFile(const QString &path)
{
    const QFileInfo info(path);
    VideoClip clip;
    clip.name = info.fileName();
    // The absolute path keeps the URL independent of the working folder.
    clip.url = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    return clip;
}

} // namespace gf
