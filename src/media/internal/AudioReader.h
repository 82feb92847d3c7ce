#pragma once

// Internal to the media module: streams a file's audio track as planar float at a chosen rate.
// Used whole by AudioDecoder and chunk by chunk by VideoPlayer's sound.

#include "common/Result.h"

#include <QString>

#include <memory>
#include <vector>

namespace gf::ffmpeg {

class AudioReader
{
public:
    // A null reader (and no error) when the file has no audio track.
    static Result<std::unique_ptr<AudioReader>> open(const QString &path, int sampleRate);
    ~AudioReader();

    int channelCount() const;
    int sampleRate() const;

    // The next sample read is the one at `seconds` from the start of the file.
    Status seek(double seconds);

    // Appends the samples of the next decoded packet to `channels` (one vector per channel; may
    // append none). False at the end of the track.
    Result<bool> readSome(std::vector<std::vector<float>> &channels);

private:
    AudioReader();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace gf::ffmpeg
