/*
 * Collects the FFmpeg helpers the media classes share: logging is silenced once, frames and
 * packets are allocated into owning handles, error codes become messages, and an input file and a
 * decoder are opened. openInput checks the path on disk, lets the demuxer use only the file
 * protocol, hooks an optional Interrupter into the interrupt callback and can read stream
 * information. openDecoder then builds a codec context for a stream picked from that input. The
 * Interrupter's deadline is an atomic steady-clock instant in nanoseconds, where 0 means none, and
 * libavformat polls it through interruptRequested.
 */
#include "media/internal/FFmpegHandles.h"

extern "C" {
#include <libavutil/display.h>
}

#include <QFileInfo>

#include <cmath>
#include <mutex>

namespace gf::ffmpeg {

namespace {

// libavformat calls this during blocking I/O with the pointer stored by callback(). A nonzero
// return aborts the operation, so either a cancel or a passed deadline stops it.
int interruptRequested(void *opaque)
{
    const auto *interrupter = static_cast<const Interrupter *>(opaque);
    return interrupter->cancelled() || interrupter->expired() ? 1 : 0;
}

// The steady clock keeps a deadline from moving when the wall clock is changed. Its values are
// only ever compared with other values from this function.
std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void quietenLibraries()
{
    // FFmpeg reports every damaged packet of a broken file on stderr; our callers get the reason
    // through the returned message instead.
    static std::once_flag once;
    // call_once lets the first caller set the level while any concurrent callers wait for it;
    // every later call does nothing.
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

FramePtr makeFrame()
{
    return FramePtr(av_frame_alloc());
}

PacketPtr makePacket()
{
    return PacketPtr(av_packet_alloc());
}

QString errorText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(buffer, sizeof buffer, code);
    return QString::fromUtf8(buffer);
}

QString failure(const QString &context, int code)
{
    // For example, the context "Cannot open clip.mp4" with a bad-data code gives "Cannot open
    // clip.mp4: Invalid data found when processing input".
    return QStringLiteral("%1: %2").arg(context, errorText(code));
}

void Interrupter::setDeadline(std::chrono::milliseconds fromNow)
{
    // Stores an absolute instant: a 500 ms deadline set at time T expires for every check after T
    // + 500 ms, until it is cleared or set again.
    m_deadlineNs.store(nowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(fromNow).count());
}

void Interrupter::clearDeadline()
{
    // 0 is the "no deadline" value, and expired() tests for it before reading the clock.
    m_deadlineNs.store(0);
}

bool Interrupter::expired() const
{
    const std::int64_t deadline = m_deadlineNs.load();
    return deadline != 0 && nowNs() > deadline;
}

AVIOInterruptCB Interrupter::callback()
{
    // The callback holds a raw pointer to this Interrupter, which is why the Interrupter must
    // outlive the input that keeps the callback.
    return AVIOInterruptCB{&interruptRequested, this};
}

Result<InputFormatPtr> openInput(const QString &path, Interrupter *interrupter, bool readStreamInfo)
{
    quietenLibraries();
    const QFileInfo info(path);
    if (!info.exists())
        return Result<InputFormatPtr>::failure(QStringLiteral("File not found: %1").arg(path));
    // A FIFO or device would block a read forever; media files are regular files.
    if (!info.isFile())
        return Result<InputFormatPtr>::failure(QStringLiteral("Not a regular file: %1").arg(path));
    // A zero-length file is turned away with a plain message instead of FFmpeg's probing error.
    if (info.size() == 0)
        return Result<InputFormatPtr>::failure(QStringLiteral("The file is empty: %1").arg(path));

    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return Result<InputFormatPtr>::failure(QStringLiteral("Out of memory opening %1").arg(path));
    // Set before avformat_open_input, so that probing the file can already be interrupted.
    if (interrupter)
        raw->interrupt_callback = interrupter->callback();
    AVDictionary *options = nullptr;
    // A crafted playlist-like file must not make the demuxer open anything but local files.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray encoded = QFile::encodeName(path);
    // avformat_open_input frees the context itself when it fails.
    int rc = avformat_open_input(&raw, encoded.constData(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0)
        return Result<InputFormatPtr>::failure(failure(QStringLiteral("Cannot open %1").arg(info.fileName()), rc));
    // The handle takes ownership only after success, because on failure FFmpeg has already freed
    // the context.
    InputFormatPtr format(raw);
    if (readStreamInfo) {
        // Reads packets to fill in codec parameters and durations that the header may lack. An
        // early return here closes the input through the handle's deleter.
        rc = avformat_find_stream_info(format.get(), nullptr);
        if (rc < 0)
            return Result<InputFormatPtr>::failure(
                failure(QStringLiteral("Cannot read the streams of %1").arg(info.fileName()), rc));
    }
    return format;
}

void discardOtherStreams(AVFormatContext *format, int keep)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        // With a keep of -1, every stream is discarded.
        if (int(i) != keep)
            format->streams[i]->discard = AVDISCARD_ALL;
    }
}

Result<CodecContextPtr> openDecoder(const AVStream *stream, int threads)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return Result<CodecContextPtr>::failure(QStringLiteral("No decoder for the codec %1")
                                                    .arg(QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id))));
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return Result<CodecContextPtr>::failure(QStringLiteral("Out of memory opening a decoder"));
    int rc = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (rc < 0)
        return Result<CodecContextPtr>::failure(failure(QStringLiteral("Bad codec parameters"), rc));
    // Lets the decoder read packet timestamps in the stream's own time base.
    context->pkt_timebase = stream->time_base;
    // Must be set before avcodec_open2 to take effect.
    context->thread_count = threads;
    AVDictionary *options = nullptr;
    rc = avcodec_open2(context.get(), codec, &options);
    av_dict_free(&options);
    if (rc < 0)
        return Result<CodecContextPtr>::failure(
            failure(QStringLiteral("Cannot open the %1 decoder").arg(QString::fromUtf8(codec->name)), rc));
    return context;
}

int streamRotation(const AVStream *stream)
{
    const auto *matrix = reinterpret_cast<const int32_t *>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    // Starts at 0, so a stream with neither a display matrix nor a rotate tag reports no rotation.
    double degrees = 0;
    if (matrix) {
        // The matrix holds the counter-clockwise angle; the picture must turn the other way.
        degrees = -av_display_rotation_get(matrix);
    } else if (const AVDictionaryEntry *tag = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
        degrees = std::atof(tag->value);
    }
    // A NaN angle counts as no rotation.
    if (std::isnan(degrees))
        return 0;
    // Rounds to the nearest quarter turn and wraps into 0..3. A matrix angle of 90 gives -90,
    // lround(-1.0) = -1, -1 % 4 = -1, plus 4 = 3, so 270. A tag of 450 gives 5 % 4 = 1, so 90.
    int quarter = int(std::lround(degrees / 90.0)) % 4;
    if (quarter < 0)
        quarter += 4;
    return quarter * 90;
}

std::int64_t fileOrigin(const AVFormatContext *format)
{
    // start_time is in AV_TIME_BASE units; an unknown start counts as 0.
    return format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
}

} // namespace gf::ffmpeg
