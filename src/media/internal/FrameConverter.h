#pragma once

// Internal to the media module: turns decoded AVFrames into upright QImages or I420 planes at a
// requested size. One converter per decoding thread; it caches its scaler between frames.

#include "common/Result.h"
#include "media/FrameSource.h"
#include "media/internal/FFmpegHandles.h"

#include <vector>

namespace gf::ffmpeg {

class FrameConverter
{
public:
    // `output` is the displayed size, after `rotation` (clockwise degrees) is applied.
    Result<QImage> toImage(const AVFrame *frame, QSize output, int rotation, bool fast);
    Result<YuvFrame> toYuv(const AVFrame *frame, QSize output, int rotation, bool fast);

private:
    QImage takeImage(QSize size);
    void keep(const QImage &image);
    SwsContext *scaler(const AVFrame *frame, QSize size, AVPixelFormat target, bool fast);

    ScalerPtr m_scaler;
    // Pictures handed out earlier, reused once their last user has let go: a fresh 8 MB buffer
    // per 1080p frame costs a page fault per 4 KB.
    std::vector<QImage> m_pool;
    struct Key
    {
        int width = 0, height = 0, format = -1, targetWidth = 0, targetHeight = 0, targetFormat = -1;
        int colorspace = -1, fullRange = -1;
        bool fast = false;
        bool operator==(const Key &) const = default;
    } m_key;
};

} // namespace gf::ffmpeg
