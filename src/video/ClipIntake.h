#pragma once

#include "telemetry/RideLoader.h"
#include "video/VideoClip.h"

#include <QStringList>

namespace gf {

// What the three drop zones take in. Callable from any thread; telling video files apart reads
// the first bytes of each file.

// Whether the file's media type (by name and content) is a "video/…" type.
bool isVideoFile(const QString &path);

// Front clips from a drop or pick: video files only, in natural name order, each a new clip
// without a duration. Empty when no video file is among them.
QList<VideoClip> takeFrontClips(const QStringList &paths);

// Rear clips: video files only, in the order given, never sorted or measured.
QList<VideoClip> takeRearClips(const QStringList &paths);

// The ride data zone: of a drop only the first file counts, and only when its extension makes it
// a ride file (rideFileKind: gpx, tcx, fit). Returns the path to hand to loadRideFile, which reads
// it (off the GUI thread) with its own size limit; none for any other file.
std::optional<QString> takeRideFile(const QStringList &paths);

} // namespace gf
