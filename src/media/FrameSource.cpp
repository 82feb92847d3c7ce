#include "media/FrameSource.h"

#include "media/internal/FFmpegHandles.h"
#include "media/internal/FrameConverter.h"
#include "media/internal/MediaInfoReader.h"

#include <QFileInfo>

#include <cmath>

namespace gf {

using namespace ffmpeg;

namespace {

// Damaged packets are skipped; this many in a row means the stream is not worth decoding further.
constexpr int MAX_CONSECUTIVE_ERRORS = 200;
// What a demuxer seek and refilling the decoder cost, in seconds of decoding forward. A target
// whose key frame is no further than this past the current frame is reached by decoding on.
constexpr double SEEK_OVERHEAD_SECONDS = 0.25;

const QString END_OF_STREAM = QStringLiteral("End of stream");

} // namespace

struct FrameSource::Private
{
    QString path;
    MediaInfo info;
    Interrupter interrupter; // outlives `format`, whose reads call it
    InputFormatPtr format;
    CodecContextPtr decoder;
    AVStream *stream = nullptr;
    int streamIndex = -1;
    std::int64_t originTs = 0; // time 0 of the file in the stream's time base
    PacketPtr packet = makePacket();
    FramePtr decoded = makeFrame();
    FramePtr current = makeFrame(); // the last frame delivered; empty when none
    FramePtr pending = makeFrame(); // decoded past a seek target, delivered next; empty when none
    bool draining = false;
    bool ended = false;
    std::int64_t lastPts = AV_NOPTS_VALUE;
    int consecutiveErrors = 0;
    // While seeking: packets shown before this tick may skip their non-reference frames, which
    // nothing after them needs. `skippedUpTo` remembers the latest such packet at or before the
    // target, to prove afterwards that the frame shown was not among the skipped.
    std::int64_t skipBefore = INT64_MIN;
    std::int64_t skipTarget = INT64_MIN;
    std::int64_t skippedUpTo = INT64_MIN;
    bool scanning = false;

    QSize outputSize;
    Format outputFormat = Format::Bgra;
    Quality quality = Quality::Good;
    FrameConverter converter;

    static bool holds(const AVFrame *frame) { return frame->buf[0] != nullptr; }

    double secondsOf(std::int64_t pts) const { return double(pts - originTs) * av_q2d(stream->time_base); }
    // The last tick at or before `seconds`: a frame at that tick is already on screen.
    std::int64_t tsOf(double seconds) const
    {
        return originTs + std::int64_t(std::floor(seconds / av_q2d(stream->time_base) + 1e-6));
    }
    std::int64_t nominalFrameTs() const
    {
        const double fps = info.fps > 0 ? info.fps : 30.0;
        return std::max<std::int64_t>(1, std::llround(1.0 / fps / av_q2d(stream->time_base)));
    }

    void stampPts(AVFrame *frame)
    {
        std::int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = lastPts == AV_NOPTS_VALUE ? originTs : lastPts + nominalFrameTs();
        frame->pts = pts;
        lastPts = pts;
    }

    // Receive-first decode loop: the next frame in presentation order, false at the end.
    Result<bool> decodeNext(AVFrame *out)
    {
        av_frame_unref(out);
        if (holds(pending.get())) {
            av_frame_move_ref(out, pending.get());
            return true;
        }
        if (ended)
            return false;
        for (;;) {
            int rc = avcodec_receive_frame(decoder.get(), out);
            if (rc == 0) {
                consecutiveErrors = 0;
                stampPts(out);
                return true;
            }
            if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && draining)) {
                ended = true;
                return false;
            }
            if (rc != AVERROR(EAGAIN)) {
                if (++consecutiveErrors > MAX_CONSECUTIVE_ERRORS)
                    return Result<bool>::failure(failure(QStringLiteral("Cannot decode the video"), rc));
                continue;
            }
            rc = av_read_frame(format.get(), packet.get());
            if (rc < 0) {
                if (interrupter.cancelled() || interrupter.expired())
                    return Result<bool>::failure(QStringLiteral("Reading the video was interrupted"));
                // The end of the file, or a damaged tail (a file cut short): show what was decoded.
                avcodec_send_packet(decoder.get(), nullptr);
                draining = true;
                continue;
            }
            if (packet->stream_index != streamIndex) {
                av_packet_unref(packet.get());
                continue;
            }
            if (!scanning) {
                const bool skippable = packet->pts != AV_NOPTS_VALUE && packet->pts < skipBefore;
                decoder->skip_frame = skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
                if (skippable && packet->pts <= skipTarget)
                    skippedUpTo = std::max(skippedUpTo, packet->pts);
            }
            rc = avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
            if (rc < 0 && rc != AVERROR(EAGAIN) && ++consecutiveErrors > MAX_CONSECUTIVE_ERRORS)
                return Result<bool>::failure(failure(QStringLiteral("Cannot decode the video"), rc));
        }
    }

    void seekDemuxer(std::int64_t target)
    {
        if (av_seek_frame(format.get(), streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0) {
            // Files without an index: start again from the first byte.
            av_seek_frame(format.get(), -1, 0, AVSEEK_FLAG_BYTE);
        }
        avcodec_flush_buffers(decoder.get());
        av_frame_unref(current.get());
        av_frame_unref(pending.get());
        draining = false;
        ended = false;
        lastPts = AV_NOPTS_VALUE;
    }

    bool reachableByDecoding(std::int64_t target) const
    {
        if (!holds(current.get()))
            return false;
        const std::int64_t now = current->pts;
        if (target < now)
            return false;
        const std::int64_t overhead = std::llround(SEEK_OVERHEAD_SECONDS / av_q2d(stream->time_base));
        const int entry = av_index_search_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
        if (entry >= 0) {
            const AVIndexEntry *key = avformat_index_get_entry(stream, entry);
            if (key && key->timestamp != AV_NOPTS_VALUE)
                return key->timestamp - now <= overhead;
        }
        // No index to ask: decode on over short distances only.
        return target - now <= 8 * overhead;
    }

    // Makes `current` the frame shown at `target` (stream time base).
    Status positionAt(std::int64_t target)
    {
        bool sought = false;
        if (!reachableByDecoding(target)) {
            seekDemuxer(target);
            sought = true;
        }
        // Two nominal frames of margin keep the frame on screen at the target out of the skipping.
        skipBefore = target - 2 * nominalFrameTs();
        skipTarget = target;
        skippedUpTo = INT64_MIN;
        Status reached = decodeUpTo(target);
        skipBefore = skipTarget = INT64_MIN;
        if (!reached)
            return reached;
        if (holds(current.get()) && skippedUpTo > current->pts) {
            // An irregular frame rate put the frame at the target among the skipped: do it again
            // decoding everything.
            seekDemuxer(target);
            sought = true;
            reached = decodeUpTo(target);
            if (!reached)
                return reached;
        }
        if (!holds(current.get()) && sought && target > originTs) {
            // The key frame the index points at lies beyond the end of a file cut short: decode
            // what the file still holds from its start.
            seekDemuxer(originTs);
            reached = decodeUpTo(target);
            if (!reached)
                return reached;
        }
        if (!holds(current.get()))
            return Status::failure(QStringLiteral("%1 has no decodable pictures").arg(QFileInfo(path).fileName()));
        return {};
    }

    Status decodeUpTo(std::int64_t target)
    {
        for (;;) {
            auto got = decodeNext(decoded.get());
            if (!got)
                return Status::failure(got.error());
            if (!*got)
                break;
            if (decoded->pts <= target) {
                av_frame_unref(current.get());
                av_frame_move_ref(current.get(), decoded.get());
                continue;
            }
            if (!holds(current.get())) {
                // The target lies before the first frame: show the first frame.
                av_frame_move_ref(current.get(), decoded.get());
                continue;
            }
            av_frame_move_ref(pending.get(), decoded.get());
            break;
        }
        return {};
    }

    Result<VideoFrame> deliver(const AVFrame *frame)
    {
        VideoFrame out;
        out.time = secondsOf(frame->pts);
        const std::int64_t length = frame->pkt_duration > 0 ? frame->pkt_duration : nominalFrameTs();
        out.duration = double(length) * av_q2d(stream->time_base);
        const QSize size = outputSize.isEmpty() ? info.frameSize() : outputSize;
        const bool fast = quality == Quality::Fast;
        if (outputFormat == Format::Bgra) {
            auto image = converter.toImage(frame, size, info.rotation, fast);
            if (!image)
                return Result<VideoFrame>::failure(image.error());
            out.image = std::move(*image);
        } else {
            auto yuv = converter.toYuv(frame, size, info.rotation, fast);
            if (!yuv)
                return Result<VideoFrame>::failure(yuv.error());
            out.yuv = std::move(*yuv);
        }
        return out;
    }
};

FrameSource::FrameSource() : d(std::make_unique<Private>()) {}

FrameSource::~FrameSource() = default;

Result<std::unique_ptr<FrameSource>> FrameSource::open(const QString &path)
{
    using R = Result<std::unique_ptr<FrameSource>>;
    std::unique_ptr<FrameSource> source(new FrameSource);
    Private &p = *source->d;
    p.path = path;
    // Opening reads headers only; a file that takes longer than this is not a usable clip.
    p.interrupter.setDeadline(std::chrono::seconds(10));
    auto input = openInput(path, &p.interrupter);
    if (!input)
        return R::failure(input.error());
    p.format = std::move(*input);
    p.interrupter.clearDeadline();
    p.info = readMediaInfo(p.format.get());
    p.streamIndex = bestVideoStream(p.format.get());
    if (p.streamIndex < 0)
        return R::failure(QStringLiteral("%1 has no video").arg(QFileInfo(path).fileName()));
    if (p.info.width <= 0 || p.info.height <= 0)
        return R::failure(QStringLiteral("%1 does not say its frame size").arg(QFileInfo(path).fileName()));
    p.stream = p.format->streams[p.streamIndex];
    discardOtherStreams(p.format.get(), p.streamIndex);
    auto decoder = openDecoder(p.stream, 0);
    if (!decoder)
        return R::failure(decoder.error());
    p.decoder = std::move(*decoder);
    p.originTs = av_rescale_q(fileOrigin(p.format.get()), AVRational{1, AV_TIME_BASE}, p.stream->time_base);
    return source;
}

const MediaInfo &FrameSource::info() const
{
    return d->info;
}

QString FrameSource::path() const
{
    return d->path;
}

void FrameSource::setOutput(QSize size, Format format, Quality quality)
{
    d->outputSize = size.isEmpty() ? QSize() : size;
    d->outputFormat = format;
    d->quality = quality;
}

QSize FrameSource::outputSize() const
{
    return d->outputSize.isEmpty() ? d->info.frameSize() : d->outputSize;
}

Result<VideoFrame> FrameSource::seek(double seconds)
{
    if (!(seconds >= 0))
        seconds = 0; // also catches NaN
    const Status positioned = d->positionAt(d->tsOf(seconds));
    if (!positioned)
        return Result<VideoFrame>::failure(positioned.error());
    return d->deliver(d->current.get());
}

Result<VideoFrame> FrameSource::next()
{
    auto got = d->decodeNext(d->decoded.get());
    if (!got)
        return Result<VideoFrame>::failure(got.error());
    if (!*got)
        return Result<VideoFrame>::failure(END_OF_STREAM);
    av_frame_unref(d->current.get());
    av_frame_move_ref(d->current.get(), d->decoded.get());
    return d->deliver(d->current.get());
}

Result<double> FrameSource::skip()
{
    auto got = d->decodeNext(d->decoded.get());
    if (!got)
        return Result<double>::failure(got.error());
    if (!*got)
        return Result<double>::failure(END_OF_STREAM);
    av_frame_unref(d->current.get());
    av_frame_move_ref(d->current.get(), d->decoded.get());
    return d->secondsOf(d->current->pts);
}

bool FrameSource::atEnd() const
{
    return d->ended && !Private::holds(d->pending.get());
}

Status FrameSource::scan(double start, double interval, int count,
                         const std::function<bool(int index, const VideoFrame &frame)> &onFrame)
{
    if (count <= 0)
        return {};
    if (!(interval > 0))
        return Status::failure(QStringLiteral("The scan interval must be positive"));
    if (!(start >= 0))
        start = 0;
    // Non-reference frames are never needed to decode the ones after them; skipping them is what
    // makes a forward scan cheaper than decoding everything.
    d->decoder->skip_frame = AVDISCARD_NONREF;
    d->scanning = true;
    struct Restore
    {
        Private *p;
        ~Restore()
        {
            p->decoder->skip_frame = AVDISCARD_DEFAULT;
            p->scanning = false;
        }
    } restore{d.get()};

    const double end = d->info.duration > 0 ? d->info.duration : HUGE_VAL;
    for (int i = 0; i < count; ++i) {
        const double t = start + i * interval;
        if (i > 0 && t > end)
            break;
        const Status positioned = d->positionAt(d->tsOf(t));
        if (!positioned)
            return positioned;
        auto frame = d->deliver(d->current.get());
        if (!frame)
            return Status::failure(frame.error());
        if (!onFrame(i, *frame))
            break;
        if (atEnd())
            break;
    }
    return {};
}

} // namespace gf
