#pragma once

#include <cstddef>
#include <vector>

namespace gf {

// Decoded sound held in memory: 32-bit float samples (normal range −1 … 1), one vector per
// channel, every channel of the same length. Channel 0 is the left channel of a stereo source.
// Plain data: copy and move freely between threads.
struct DecodedAudio
{
    int sampleRate = 0; // samples per second
    std::vector<std::vector<float>> channels;

    int channelCount() const { return int(channels.size()); }
    std::size_t length() const { return channels.empty() ? 0 : channels.front().size(); }
    double duration() const { return sampleRate > 0 ? double(length()) / sampleRate : 0.0; }
};

// Samples ⌊start × rate⌋ … min(⌊end × rate⌋, length) − 1 of every channel. An empty stretch gives
// one sample of silence per channel at the same rate and channel count. A start before 0 counts
// from sample 0.
DecodedAudio sliceAudio(const DecodedAudio &audio, double start, double end);

} // namespace gf
