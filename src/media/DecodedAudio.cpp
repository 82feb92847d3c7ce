#include "media/DecodedAudio.h"

#include <algorithm>
#include <cmath>

namespace gf {

DecodedAudio sliceAudio(const DecodedAudio &audio, double start, double end)
{
    const double rate = audio.sampleRate;
    const double length = double(audio.length());
    // Compute in doubles: a huge end time must not overflow before it is clamped to the length.
    // A negative start would index before the first sample; it means "from the beginning".
    const double first = std::max(0.0, std::floor(start * rate));
    const double last = std::min(std::floor(end * rate), length);

    DecodedAudio out;
    out.sampleRate = audio.sampleRate;
    out.channels.resize(audio.channels.size());
    if (!(last - first > 0)) {
        for (auto &channel : out.channels)
            channel.assign(1, 0.0f);
        return out;
    }
    const auto from = std::ptrdiff_t(first);
    const auto to = std::ptrdiff_t(last);
    for (std::size_t c = 0; c < audio.channels.size(); ++c)
        out.channels[c].assign(audio.channels[c].begin() + from, audio.channels[c].begin() + to);
    return out;
}

} // namespace gf
