#pragma once

#include "common/Result.h"
#include "telemetry/RideLoader.h"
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

struct RideFileDrop
{
    QByteArray content; // the file's bytes, for loadRideData
    QString fileName;   // without folder
    RideFileKind kind;
};

// The ride data zone: of a drop only the first file counts, and only when its extension makes it
// a ride file (rideFileKind: gpx, tcx, fit). None for any other file; a failure when the file
// cannot be read.
std::optional<Result<RideFileDrop>> takeRideFile(const QStringList &paths);

} // namespace gf
