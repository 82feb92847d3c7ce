/*
 * Decodes the best audio stream of a media file with FFmpeg into planar float samples at a chosen
 * rate, keeping the source's channels. open() picks the stream, discards the others and opens a
 * decoder. readSome() then reads packets, decodes frames and appends the converted samples to
 * per-channel vectors, rebuilding the resampler whenever a frame's format, rate or layout changes.
 * After open and after each seek, the first decoded frame is aligned to the wanted time: a gap
 * before it becomes silence and an overlap is dropped. At the end of input the decoder is drained
 * and the resampler flushed once, and only then does readSome() return false.
 */
#include "media/internal/AudioReader.h"

#include "media/internal/FFmpegHandles.h"
#include "media/internal/MediaInfoReader.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QFileInfo>

#include <cmath>

namespace gf::ffmpeg {

namespace {

// Limits how many decode errors in a row readSome() tolerates before failing; each decoded frame
// resets the count.
constexpr int MAX_CONSECUTIVE_ERRORS = 200;
// Seeks land this far before the target so that the decoder's overlap state is rebuilt before the
// first sample that counts; the samples in between are dropped.
constexpr double PRE_ROLL_SECONDS = 0.2;
// An audio track that starts later than the file is padded with silence, but never by more than this.
constexpr double MAX_LEADING_SILENCE_SECONDS = 600;

} // namespace

struct AudioReader::Private
{
    QString path;
    // Carries a deadline only while the file is opened; its cancelled() state also turns a failed
    // packet read into an error instead of end of input.
    Interrupter interrupter;
    InputFormatPtr format;
    CodecContextPtr decoder;
    ResamplerPtr resampler;
    AVStream *stream = nullptr;
    int streamIndex = -1;
    // Output sample rate, fixed at open().
    int rate = 0;
    AVChannelLayout layout{}; // the output layout: the source's channels, kept
    // The configuration the resampler was built for.
    int inFormat = -1, inRate = 0;
    AVChannelLayout inLayout{};
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    // The file's start in the stream's time base; frame times are measured from it, so time 0 is
    // the file's start.
    std::int64_t originTs = 0;
    // True once the end-of-input packet was sent; an EAGAIN after that means no more frames.
    bool draining = false;
    bool ended = false;
    // Set once the resampler's remaining samples were handed out, so the flush happens only once.
    bool flushed = false;
    int consecutiveErrors = 0;
    // Set after open and seek: the time the first delivered sample must have.
    std::optional<double> alignTo = 0.0;
    // Samples still to cut from the front of converted output, spread across as many calls as
    // needed.
    std::int64_t dropSamples = 0;
    // Per-channel buffers reused for every conversion.
    std::vector<std::vector<float>> scratch;

    ~Private()
    {
        av_channel_layout_uninit(&layout);
        av_channel_layout_uninit(&inLayout);
    }

    // Reuses the current resampler while format, rate and layout all match. A failed rebuild keeps
    // the old one and the old recorded configuration.
    Status configureResampler(const AVFrame *input)
    {
        if (resampler && input->format == inFormat && input->sample_rate == inRate
            && av_channel_layout_compare(&input->ch_layout, &inLayout) == 0)
            return {};
        // An unspecified layout or zero channels gets the default layout for at least one channel.
        AVChannelLayout source{};
        if (input->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || input->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&source, std::max(1, input->ch_layout.nb_channels));
        else
            av_channel_layout_copy(&source, &input->ch_layout);
        SwrContext *raw = nullptr;
        int rc = swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_FLTP, rate, &source, AVSampleFormat(input->format),
                                     input->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&source);
        // Owned at once, so that a failed swr_init frees it.
        ResamplerPtr created(raw);
        if (rc >= 0)
            rc = swr_init(created.get());
        if (rc < 0)
            return Status::failure(failure(QStringLiteral("Cannot convert the sound of %1").arg(QFileInfo(path).fileName()), rc));
        resampler = std::move(created);
        inFormat = input->format;
        inRate = input->sample_rate;
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_copy(&inLayout, &input->ch_layout);
        return {};
    }

    // Appends `count` samples from scratch to out, honouring a pending drop.
    void append(std::vector<std::vector<float>> &out, int count)
    {
        // Example: with 1500 samples pending and count 1024, all 1024 are skipped and 476 stay
        // pending for the next call.
        int skip = int(std::min<std::int64_t>(dropSamples, count));
        dropSamples -= skip;
        // Grows out to the channel count but never shrinks it.
        if (out.size() < scratch.size())
            out.resize(scratch.size());
        for (std::size_t c = 0; c < scratch.size(); ++c)
            out[c].insert(out[c].end(), scratch[c].begin() + skip, scratch[c].begin() + count);
    }

    // A null input flushes the resampler. Returns the number of samples produced, including any
    // that the pending drop then discards.
    Result<int> convert(const AVFrame *input, std::vector<std::vector<float>> &out)
    {
        // swr_get_out_samples gives an upper bound, which sizes scratch so that swr_convert cannot
        // overrun it.
        const int capacity = input ? int(swr_get_out_samples(resampler.get(), input->nb_samples))
                                   : int(swr_get_out_samples(resampler.get(), 0));
        // With nothing to produce, out is left untouched.
        if (capacity <= 0)
            return 0;
        scratch.resize(std::size_t(layout.nb_channels));
        std::vector<uint8_t *> planes(scratch.size());
        for (std::size_t c = 0; c < scratch.size(); ++c) {
            scratch[c].resize(std::size_t(capacity));
            planes[c] = reinterpret_cast<uint8_t *>(scratch[c].data());
        }
        const int got = swr_convert(resampler.get(), planes.data(), capacity,
                                    input ? const_cast<const uint8_t **>(input->extended_data) : nullptr,
                                    input ? input->nb_samples : 0);
        if (got < 0)
            return Result<int>::failure(failure(QStringLiteral("Cannot convert the sound"), got));
        append(out, got);
        return got;
    }

    // Acts only on the first frame after open or seek.
    void alignFirstFrame(const AVFrame *input, std::vector<std::vector<float>> &out)
    {
        if (!alignTo)
            return;
        const std::int64_t pts = input->best_effort_timestamp;
        // A frame without a timestamp cannot be aligned; alignment is abandoned anyway, so later
        // frames play as they come.
        if (pts != AV_NOPTS_VALUE) {
            const double frameTime = double(pts - originTs) * av_q2d(stream->time_base);
            const double gap = frameTime - *alignTo;
            // Example: audio starting at 1.5 s with alignTo 0 at 48000 Hz gets 72000 zero samples
            // in front, capped at 600 s of silence.
            if (gap > 0) {
                const auto silence = std::int64_t(std::llround(std::min(gap, MAX_LEADING_SILENCE_SECONDS) * rate));
                out.resize(std::size_t(layout.nb_channels));
                for (auto &channel : out)
                    channel.insert(channel.end(), std::size_t(silence), 0.0f);
            } else {
                // Example: a seek to 10.0 s lands at about 9.8 s because of pre-roll; a frame at
                // 9.8 s gives a gap of -0.2, so 9600 samples at 48000 Hz are dropped.
                dropSamples = std::llround(-gap * rate);
            }
        }
        alignTo.reset();
    }
};

AudioReader::AudioReader() : d(std::make_unique<Private>()) {}

AudioReader::~AudioReader() = default;

// A rate of zero or less is refused. A file without an audio stream yields success with an empty
// pointer, which callers must treat as having no sound.
Result<std::unique_ptr<AudioReader>> AudioReader::open(const QString &path, int sampleRate)
{
    using R = Result<std::unique_ptr<AudioReader>>;
    if (sampleRate <= 0)
        return R::failure(QStringLiteral("Invalid sample rate %1").arg(sampleRate));
    std::unique_ptr<AudioReader> reader(new AudioReader);
    Private &p = *reader->d;
    p.path = path;
    p.rate = sampleRate;
    // The ten-second deadline covers only opening the input; it is cleared right after.
    p.interrupter.setDeadline(std::chrono::seconds(10));
    auto input = openInput(path, &p.interrupter);
    if (!input)
        return R::failure(input.error());
    p.format = std::move(*input);
    p.interrupter.clearDeadline();
    p.streamIndex = bestAudioStream(p.format.get());
    if (p.streamIndex < 0)
        return std::unique_ptr<AudioReader>();
    p.stream = p.format->streams[p.streamIndex];
    discardOtherStreams(p.format.get(), p.streamIndex);
    auto decoder = openDecoder(p.stream, 1);
    if (!decoder)
        return R::failure(decoder.error());
    p.decoder = std::move(*decoder);
    const AVChannelLayout &source = p.decoder->ch_layout;
    if (source.order == AV_CHANNEL_ORDER_UNSPEC || source.nb_channels <= 0)
        av_channel_layout_default(&p.layout, std::max(1, source.nb_channels));
    else
        av_channel_layout_copy(&p.layout, &source);
    // fileOrigin is in AV_TIME_BASE units and is rescaled to the stream's time base here.
    p.originTs = av_rescale_q(fileOrigin(p.format.get()), AVRational{1, AV_TIME_BASE}, p.stream->time_base);
    return reader;
}

int AudioReader::channelCount() const
{
    return d->layout.nb_channels;
}

int AudioReader::sampleRate() const
{
    return d->rate;
}

Status AudioReader::seek(double seconds)
{
    // Negative and NaN targets become 0.
    if (!(seconds >= 0))
        seconds = 0;
    const double from = std::max(0.0, seconds - PRE_ROLL_SECONDS);
    // Converts the pre-rolled time to stream units, counted from the file's origin.
    const std::int64_t target = d->originTs + std::llround(from / av_q2d(d->stream->time_base));
    // If seeking in the stream fails, falls back to byte 0, and alignment then drops everything
    // before the target.
    if (av_seek_frame(d->format.get(), d->streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame(d->format.get(), -1, 0, AVSEEK_FLAG_BYTE) < 0)
        return Status::failure(QStringLiteral("Cannot seek in the sound of %1").arg(QFileInfo(d->path).fileName()));
    avcodec_flush_buffers(d->decoder.get());
    d->resampler.reset(); // drops samples it still held from before the seek
    d->draining = d->ended = d->flushed = false;
    // Alignment drops the pre-roll samples, so output starts at `seconds` itself.
    d->alignTo = seconds;
    d->dropSamples = 0;
    return {};
}

// Appends to channels without clearing them. Returns true after each decoded frame or the final
// flush, even when no samples came out, and false once the input is exhausted.
Result<bool> AudioReader::readSome(std::vector<std::vector<float>> &channels)
{
    Private &p = *d;
    if (p.ended)
        return false;
    for (;;) {
        int rc = avcodec_receive_frame(p.decoder.get(), p.frame.get());
        if (rc == 0) {
            p.consecutiveErrors = 0;
            const Status configured = p.configureResampler(p.frame.get());
            if (!configured)
                return Result<bool>::failure(configured.error());
            p.alignFirstFrame(p.frame.get(), channels);
            auto converted = p.convert(p.frame.get(), channels);
            av_frame_unref(p.frame.get());
            if (!converted)
                return Result<bool>::failure(converted.error());
            return true;
        }
        // EOF from the decoder, or EAGAIN after draining began, means no frames remain.
        if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && p.draining)) {
            // Hand out what the resampler still holds, once.
            if (p.resampler && !p.flushed) {
                p.flushed = true;
                auto converted = p.convert(nullptr, channels);
                if (!converted)
                    return Result<bool>::failure(converted.error());
                return true;
            }
            p.ended = true;
            return false;
        }
        // Any other receive error is counted and retried.
        if (rc != AVERROR(EAGAIN)) {
            if (++p.consecutiveErrors > MAX_CONSECUTIVE_ERRORS)
                return Result<bool>::failure(failure(QStringLiteral("Cannot decode the sound"), rc));
            continue;
        }
        rc = av_read_frame(p.format.get(), p.packet.get());
        // A read failure or the end of the file starts draining by sending a null packet, unless
        // the read was interrupted.
        if (rc < 0) {
            if (p.interrupter.cancelled())
                return Result<bool>::failure(QStringLiteral("Reading the sound was interrupted"));
            avcodec_send_packet(p.decoder.get(), nullptr);
            p.draining = true;
            continue;
        }
        // Packets of other streams are skipped.
        if (p.packet->stream_index != p.streamIndex) {
            av_packet_unref(p.packet.get());
            continue;
        }
        rc = avcodec_send_packet(p.decoder.get(), p.packet.get());
        av_packet_unref(p.packet.get());
        // Send errors other than EAGAIN count toward the error limit, and the loop goes on.
        if (rc < 0 && rc != AVERROR(EAGAIN) && ++p.consecutiveErrors > MAX_CONSECUTIVE_ERRORS)
            return Result<bool>::failure(failure(QStringLiteral("Cannot decode the sound"), rc));
    }
}

} // namespace gf::ffmpeg
