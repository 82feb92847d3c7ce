#pragma once

#include "common/Result.h"
#include "media/DecodedAudio.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace gf {

struct Mp4VideoSettings
{
    int width = 0;               // even
    int height = 0;              // even
    qint64 bitrate = 0;          // target, bit/s
    int level = 40;              // H.264 level × 10 (40 is level 4.0)
    double frameRate = 30.0;     // the rate the frames come at; steers rate control only
    QString preset = QStringLiteral("veryfast"); // x264 speed/quality preset
};

struct Mp4AudioSettings
{
    int sampleRate = 48000;
    int channels = 2;
    qint64 bitrate = 128000;
};

// Writes H.264 (High profile, libx264) and AAC-LC into a non-fragmented MP4 file whose index
// (`moov`) stands ahead of the media data and whose `ftyp` names the brands "isom", "avc1" and
// "mp41" only. The video track comes first.
//
// One thread drives a writer (the export's painting thread); pictures are encoded on the
// writer's own thread, at most four waiting. An unfinished writer removes its file.
class Mp4Writer
{
public:
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer &) = delete;
    Mp4Writer &operator=(const Mp4Writer &) = delete;

    // Whether this system has the H.264 encoder at all; exports need it.
    static bool hasH264Encoder();

    // Whether the H.264 encoder takes this configuration; the reason when it does not.
    static Status checkVideo(const Mp4VideoSettings &video);
    static Status checkAudio(const Mp4AudioSettings &audio);

    // Opens the encoders and creates `path` (replacing any file there).
    static Result<std::unique_ptr<Mp4Writer>> create(const QString &path, const Mp4VideoSettings &video,
                                                     const std::optional<Mp4AudioSettings> &audio);

    // The whole sound track from time 0, once, before the first picture; its rate and channel
    // count must be the track's.
    Status writeAudio(const DecodedAudio &audio);

    // One picture shown from `timestamp` for `duration` seconds; timestamps increase. The image
    // (any 32-bit format; alpha is dropped) is converted before this returns, so the caller may
    // draw over it at once. Blocks while four pictures wait for the encoder.
    Status writePicture(const QImage &image, double timestamp, double duration, bool keyFrame);

    // Encodes what waits, writes the index ahead of the data and closes the file.
    Status finish();

    // Stops encoding and removes the file.
    void abort();

    const QString &path() const;

private:
    struct State;
    explicit Mp4Writer(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace gf
