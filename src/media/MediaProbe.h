#pragma once

#include "common/Result.h"

#include <QSize>
#include <QString>

#include <optional>

namespace gf {

// What a media file says about itself, read from its headers without decoding pictures.
struct MediaInfo
{
    double duration = 0;         // seconds; 0 when the file does not say
    int width = 0;               // frame size as displayed: sample aspect ratio and rotation applied
    int height = 0;
    int codedWidth = 0;          // frame size as stored in the stream
    int codedHeight = 0;
    int rotation = 0;            // clockwise degrees (0, 90, 180, 270) that turn the stored picture upright
    double fps = 0;              // average frames per second; 0 when unknown
    bool hasVideo = false;
    bool hasAudio = false;
    QString videoCodec;          // FFmpeg's short codec names, e.g. "h264", "hevc"; empty when absent
    QString audioCodec;
    int audioSampleRate = 0;
    int audioChannels = 0;
    QString creationTime;        // the container's creation_time tag as ffprobe prints it; empty when absent
    std::optional<double> creationEpoch; // that moment in seconds since the Unix epoch (UTC)

    QSize frameSize() const { return QSize(width, height); }
};

// Reads media metadata. Every call is independent (no shared state), so any thread may probe, and
// many probes may run at once. A file that has not answered within the time bound is abandoned
// with an error; the bound also protects against files on stalled storage.
class MediaProbe
{
public:
    static constexpr int DEFAULT_TIMEOUT_MS = 5000;

    // Fails with a one-line message when the file cannot be read as media (no video and no audio).
    static Result<MediaInfo> probe(const QString &path, int timeoutMs = DEFAULT_TIMEOUT_MS);

    // The in-process form of `ffprobe -show_entries format_tags=creation_time`: the tag's text,
    // or an empty text when the container has none. Fails only when the file cannot be opened.
    static Result<QString> creationTime(const QString &path, int timeoutMs = DEFAULT_TIMEOUT_MS);

    // Seconds since the Unix epoch of a creation_time text ("2024-06-01T08:30:00.000000Z").
    static std::optional<double> parseCreationTime(const QString &text);
};

} // namespace gf
