#pragma once

#include "common/Result.h"
#include "media/DecodedAudio.h"

#include <QString>

#include <limits>
#include <optional>

namespace gf {

// Decodes a file's audio track into memory as 32-bit float planar samples at a requested rate,
// keeping the source's channel count.
//
// Threads: every call is independent (its own decoding context, closed before it returns); call
// from any thread, several at once.
class AudioDecoder
{
public:
    // The rate the camera sound and the music are mixed at: the default output device's preferred
    // rate, or 48000 Hz when there is no device.
    static int mixingRate();

    // The track's samples from `start` to `end` seconds (the whole track by default); sample i of
    // the result is the sound at start + i / sampleRate. An empty optional (not an error) when
    // the file has no audio track; an error when the file cannot be read or decoded.
    static Result<std::optional<DecodedAudio>> decode(const QString &path, int sampleRate, double start = 0,
                                                      double end = std::numeric_limits<double>::infinity());
};

} // namespace gf
