/*
 * Decodes a time range of a file's audio into memory. It opens a reader at the requested rate,
 * seeks to the start, and reads until enough samples are gathered or the stream ends. It then
 * trims any excess. A file with no audio track gives an empty optional rather than an error.
 */
#include "media/AudioDecoder.h"

#include "media/internal/AudioReader.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>

#include <cmath>

namespace gf {

int AudioDecoder::mixingRate()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!device.isNull()) {
        const int rate = device.preferredFormat().sampleRate();
        // A rate outside 8000–192000 Hz is ignored in favour of 48000.
        if (rate >= 8000 && rate <= 192000)
            return rate;
    }
    return 48000;
}

Result<std::optional<DecodedAudio>> AudioDecoder::decode(const QString &path, int sampleRate, double start, double end)
{
    using R = Result<std::optional<DecodedAudio>>;
    auto opened = ffmpeg::AudioReader::open(path, sampleRate);
    if (!opened)
        return R::failure(opened.error());
    std::unique_ptr<ffmpeg::AudioReader> reader = std::move(*opened);
    // Opening succeeded but gave no reader: the file has no audio track.
    if (!reader)
        return std::optional<DecodedAudio>();
    // Also catches NaN, since every comparison with NaN is false.
    if (!(start >= 0))
        start = 0;
    if (start > 0) {
        const Status sought = reader->seek(start);
        if (!sought)
            return R::failure(sought.error());
    }
    // Compare in doubles so that an infinite end never turns into an integer.
    const double wanted = end > start ? (end - start) * sampleRate : 0;
    DecodedAudio audio;
    audio.sampleRate = sampleRate;
    audio.channels.resize(std::size_t(reader->channelCount()));
    // The loop depends on readSome growing the channels; false ends the stream, possibly short of
    // wanted.
    while (double(audio.length()) < wanted) {
        auto more = reader->readSome(audio.channels);
        if (!more)
            return R::failure(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), more.error()));
        if (!*more)
            break;
    }
    if (std::isfinite(wanted) && double(audio.length()) > wanted) {
        // Example: 1.5 s at 44100 Hz keeps 66150 samples; a fractional count drops the partial
        // sample.
        const auto keep = std::size_t(std::floor(wanted));
        for (auto &channel : audio.channels)
            channel.resize(keep);
    }
    return std::optional<DecodedAudio>(std::move(audio));
}

} // namespace gf
