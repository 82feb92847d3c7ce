/*
 * Builds an export's sound track: it decodes a time slice of the clip's audio and a music file,
 * then mixes them into one buffer the length of the exported stretch. Decoding failures are logged
 * and returned as an empty optional, so the mix uses whatever sound remains, or none.
 */
#include "export/ExportAudio.h"

#include "export/ExportLog.h"
#include "media/AudioDecoder.h"
#include "media/MediaProbe.h"
#include "telemetry/TelemetryLog.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

// Falls back to the first channel when the source has fewer, so a mono source feeds every channel
// of a wider mix.
const std::vector<float> &channelOr0(const DecodedAudio &audio, int channel)
{
    return channel < audio.channelCount() ? audio.channels[channel] : audio.channels.front();
}

} // namespace

std::optional<DecodedAudio> extractCameraAudio(const QString &clipPath, double start, double end, int sampleRate)
{
    const auto decoded = AudioDecoder::decode(clipPath, sampleRate, start, end);
    if (!decoded) {
        qCWarning(lcExport).noquote() << "Could not extract audio:" << decoded.error();
        return std::nullopt;
    }
    // Decoding succeeds with an empty value when the clip has no sound track; this is logged apart
    // from a decode error.
    if (!decoded->has_value()) {
        qCWarning(lcExport).noquote() << "Could not extract audio: the clip has no sound track";
        return std::nullopt;
    }
    DecodedAudio slice = std::move(**decoded);
    if (slice.channels.empty()) {
        qCWarning(lcExport).noquote() << "Could not extract audio: the sound track has no channels";
        return std::nullopt;
    }
    // A stretch beyond the end of the sound is one sample of silence, as a slice of it would be.
    if (slice.length() == 0) {
        for (auto &channel : slice.channels)
            channel.assign(1, 0.0f);
    }
    // Probing only sets the logged length; if it fails, the slice's own duration is logged
    // instead.
    const auto info = MediaProbe::probe(clipPath);
    const double whole = info ? info->duration : slice.duration();
    qCInfo(lcExport).noquote() << QStringLiteral("Video audio: %1s, %2ch").arg(whole, 0, 'f', 1).arg(slice.channelCount());
    return slice;
}

std::optional<DecodedAudio> decodeMusicFile(const QString &path, int sampleRate)
{
    const auto decoded = AudioDecoder::decode(path, sampleRate);
    if (!decoded || !decoded->has_value() || (*decoded)->channels.empty() || (*decoded)->length() == 0) {
        const QString reason = !decoded ? decoded.error() : QStringLiteral("the file holds no sound");
        qCCritical(lcGearframe).noquote() << "Failed to decode music file:" << reason;
        return std::nullopt;
    }
    const DecodedAudio &music = **decoded;
    qCInfo(lcGearframe).noquote() << QStringLiteral("Music loaded: \"%1\", %2s, %3ch")
                                         .arg(QFileInfo(path).fileName())
                                         .arg(music.duration(), 0, 'f', 1)
                                         .arg(music.channelCount());
    return **decoded;
}

std::optional<DecodedAudio> mixAudio(const std::optional<DecodedAudio> &cameraSlice,
                                     const std::optional<DecodedAudio> &music, double stretchLength,
                                     const ExportAudioSettings &settings)
{
    const bool hasCamera = cameraSlice && !cameraSlice->channels.empty();
    const bool hasMusic = music && !music->channels.empty();
    if (!hasCamera && !hasMusic)
        return std::nullopt;

    DecodedAudio mix;
    // The camera's sample rate wins when both sources are present; the mix has at least two
    // channels, and more if either source has more.
    mix.sampleRate = hasCamera ? cameraSlice->sampleRate : music->sampleRate;
    const int channels = std::max({hasCamera ? cameraSlice->channelCount() : 1, hasMusic ? music->channelCount() : 1, 2});
    // The length is rounded up, minus a small tolerance so floating-point error adds no sample: 2
    // s at 48000 Hz gives exactly 96000, and a negative length gives 0.
    const auto n = std::size_t(std::max(0.0, std::ceil(stretchLength * mix.sampleRate - 1e-6)));
    mix.channels.assign(channels, std::vector<float>(n, 0.0f));

    if (hasCamera) {
        // Without a set volume, camera sound plays at 0.3 under music and at full level when
        // alone.
        const double gain = settings.videoAudioVolume.value_or(hasMusic ? 0.3 : 1.0);
        for (int c = 0; c < channels; ++c) {
            const std::vector<float> &source = channelOr0(*cameraSlice, c);
            const std::size_t count = std::min(source.size(), n);
            float *out = mix.channels[c].data();
            for (std::size_t i = 0; i < count; ++i)
                out[i] += float(source[i] * gain);
        }
    }

    if (hasMusic) {
        const auto musicLength = std::int64_t(music->length());
        const auto s0 = std::int64_t(std::floor(settings.musicStartTime * music->sampleRate));
        qCInfo(lcExport).noquote() << QStringLiteral("Mixing music: starting at %1s (sample %2), volume=%3")
                                          .arg(settings.musicStartTime, 0, 'f', 1)
                                          .arg(s0)
                                          .arg(settings.musicVolume);
        // Music loops back to the start sample, not to the file's start. With 10 samples and s0 =
        // 4, output sample 7 reads index 4 + 7 % 6 = 5. A start before 0 or at or past the end
        // adds no music.
        const std::int64_t loop = musicLength - s0;
        if (s0 >= 0 && loop > 0) {
            for (int c = 0; c < channels; ++c) {
                const std::vector<float> &source = channelOr0(*music, c);
                float *out = mix.channels[c].data();
                for (std::size_t i = 0; i < n; ++i) {
                    const std::int64_t j = s0 + std::int64_t(i) % loop;
                    out[i] += float(source[std::size_t(j)] * settings.musicVolume);
                }
            }
        }
        // Clamping runs only when music was mixed, so camera sound alone keeps its scaled values.
        for (auto &channel : mix.channels)
            for (float &sample : channel)
                sample = std::clamp(sample, -1.0f, 1.0f);
    }
    return mix;
}

std::optional<DecodedAudio> mixExportAudio(const QString &clipPath, double start, double end,
                                           const std::optional<DecodedAudio> &music, const ExportAudioSettings &settings,
                                           int sampleRate)
{
    std::optional<DecodedAudio> camera;
    // An empty clip path skips camera audio and leaves music only.
    if (!clipPath.isEmpty())
        camera = extractCameraAudio(clipPath, start, end, sampleRate);
    return mixAudio(camera, music, end - start, settings);
}

} // namespace gf
