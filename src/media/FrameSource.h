#pragma once

#include "common/Result.h"
#include "media/MediaProbe.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace gf {

// An 8-bit 4:2:0 picture in three planes (I420, limited range), upright and at the requested size.
// The chroma planes are ⌈width/2⌉ × ⌈height/2⌉.
struct YuvFrame
{
    QSize size;
    QByteArray y, u, v;
    int strideY = 0, strideU = 0, strideV = 0;
    // The matrix the planes were made with: true for BT.709, false for BT.601.
    bool bt709 = false;
    bool isNull() const { return size.isEmpty(); }
};

// One decoded picture.
struct VideoFrame
{
    double time = 0;      // presentation time: seconds from the start of the file
    double duration = 0;  // seconds until the next frame is due (the nominal frame length)
    QImage image;         // Format_RGB32 (bytes B, G, R, 255) when delivered as a picture
    YuvFrame yuv;         // when delivered as YUV
};

// Decodes the video of one file: accurate seeks, sequential reading and a forward scan. Pictures
// come upright (rotation metadata applied) at the requested displayed size.
//
// Threads: a FrameSource is used by one thread at a time (it may move between threads); different
// FrameSources are independent and may run in parallel.
class FrameSource
{
public:
    enum class Format { Bgra, Yuv420 };
    // Good: bicubic, for export; Fast: bilinear approximation, for small scan pictures.
    enum class Quality { Good, Fast };

    static Result<std::unique_ptr<FrameSource>> open(const QString &path);
    ~FrameSource();
    FrameSource(const FrameSource &) = delete;
    FrameSource &operator=(const FrameSource &) = delete;

    const MediaInfo &info() const;
    QString path() const;

    // Size of the delivered pictures as displayed (after rotation); an empty size means the
    // video's own displayed size. Odd sizes are allowed.
    void setOutput(QSize size, Format format = Format::Bgra, Quality quality = Quality::Good);
    QSize outputSize() const;

    // The frame shown at `seconds`: the last frame whose presentation time is ≤ seconds (the first
    // frame for earlier times, the last for later ones). Decodes forward from the key frame before
    // the target, or from the current position when that is nearer. next() continues after it.
    Result<VideoFrame> seek(double seconds);

    // The frame after the last one delivered. At the end of the stream it fails with
    // "End of stream" and atEnd() becomes true.
    Result<VideoFrame> next();
    // Decodes the next frame without making a picture of it (a player that has fallen behind);
    // returns its presentation time. Fails like next() at the end.
    Result<double> skip();
    bool atEnd() const;

    // Grabs `count` pictures at start, start + interval, ... by decoding forward with
    // non-reference frames skipped (each sample is the last decoded frame at or before its time, so
    // a sample may be one frame earlier than seek() would give). Stops early at the end of the
    // stream or when `onFrame` returns false. Leaves the source ready for a seek.
    Status scan(double start, double interval, int count,
                const std::function<bool(int index, const VideoFrame &frame)> &onFrame);

private:
    FrameSource();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace gf
