#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace gf {

// One loaded video file, front or rear camera. Plain value; copy freely.
struct VideoClip
{
    QString id;                     // "video-{ms since epoch}-{counter}", unique within the run
    QString name;                   // the file's name without its folder
    QString url;                    // the clip's local file URL ("file:///…"); players open it
    std::optional<double> duration; // seconds; absent until measured (front clips only)

    bool operator==(const VideoClip &) const = default;

    // The local path behind `url`, for the media engine.
    QString localPath() const;
};

// A new clip id: "video-" + now in whole milliseconds + "-" + n. The counter starts at 1 when
// the process starts and never resets; it is shared by front and rear clips. Thread-safe.
QString newClipId();

// A clip for the file at `path`: a fresh id, the file's name, its file URL, no duration.
VideoClip makeVideoClip(const QString &path);
// The same without an id, for callers that hand ids out in an order of their own.
VideoClip videoClipForFile(const QString &path);

} // namespace gf
