#pragma once

// Internal to the media module: owning handles for FFmpeg objects and the few helpers every media
// class needs to open an input. Never include this from outside src/media.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "common/Result.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

namespace gf::ffmpeg {

struct InputFormatDeleter
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct CodecContextDeleter
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameDeleter
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketDeleter
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScalerDeleter
{
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};
struct ResamplerDeleter
{
    void operator()(SwrContext *context) const { swr_free(&context); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;

// FFmpeg reports every damaged packet and every encoder statistic on stderr; callers get what
// matters through the returned message instead. Safe to call from any thread, any number of times.
void quietenLibraries();

FramePtr makeFrame();
PacketPtr makePacket();

// FFmpeg's own wording for an error code, e.g. "Invalid data found when processing input".
QString errorText(int code);
// "context: FFmpeg's reason".
QString failure(const QString &context, int code);

// Lets a blocking FFmpeg call give up: when cancelled, or once the deadline has passed, the
// interrupt callback tells libavformat to stop. One per open input; it must outlive the input.
class Interrupter
{
public:
    void cancel() { m_cancelled.store(true); }
    bool cancelled() const { return m_cancelled.load(); }
    // No deadline until one is set; a deadline applies to every read until cleared.
    void setDeadline(std::chrono::milliseconds fromNow);
    void clearDeadline();
    bool expired() const;
    AVIOInterruptCB callback();

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::int64_t> m_deadlineNs{0};
};

// Opens a local media file for reading: only the file protocol, stream information read.
// `interrupter` may be null. The error says what went wrong in FFmpeg's words.
Result<InputFormatPtr> openInput(const QString &path, Interrupter *interrupter, bool readStreamInfo = true);

// Lets the demuxer drop the packets of every stream but `keep`: only that one is decoded.
void discardOtherStreams(AVFormatContext *format, int keep);

// Opens a decoder for the stream; threads 0 lets FFmpeg choose.
Result<CodecContextPtr> openDecoder(const AVStream *stream, int threads);

// The clockwise rotation in degrees (0, 90, 180 or 270) that shows the stream upright.
int streamRotation(const AVStream *stream);

// The instant that counts as time 0 of the file, in AV_TIME_BASE units.
std::int64_t fileOrigin(const AVFormatContext *format);

} // namespace gf::ffmpeg
