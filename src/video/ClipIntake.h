#pragma once

#include "common/Result.h"
#include "video/VideoClip.h"

#include <QByteArray>
#include <QStringList>

namespace gf {

// What the three drop zones take in. Pure file-system work; callable from any thread, though
// reading a ride file belongs off the GUI thread for large files.

// Whether the file's media type (by name and content) is a "video/…" type.
bool isVideoFile(const QString &path);

// Front clips from a drop or pick: video files only, in natural name order, each a new clip
// without a duration. Empty when no video file is among them.
QList<VideoClip> takeFrontClips(const QStringList &paths);

// Rear clips: video files only, in the order given, never sorted or measured.
QList<VideoClip> takeRearClips(const QStringList &paths);

// The ride data zone's extension rule: the lower-cased name after its last "." (the whole name
// without one) — "gpx" and "tcx" are read as text of kind "gpx", "fit" as bytes of kind "fit";
// anything else is none.
std::optional<QString> rideFileKind(const QString &fileName);

struct RideFileDrop
{
    QByteArray content; // the file's bytes (UTF-8 text for kind "gpx")
    QString fileName;   // without folder
    QString kind;       // "gpx" or "fit"
};

// Of a drop only the first file counts. None when it is not a ride file; a failure when the file
// cannot be read.
std::optional<Result<RideFileDrop>> takeRideFile(const QStringList &paths);

} // namespace gf
