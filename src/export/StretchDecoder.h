#pragma once

#include "common/Result.h"
#include "export/ExportGeometry.h"
#include "export/ExportOptions.h"
#include "media/FrameSource.h"
#include "video/VideoClip.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace gf {

// The picture a source shows at a time: the last frame whose presentation time is at or before
// it, read forward from the previous request and sought only when time jumps back or far ahead.
// One thread at a time.
class PictureAtTime
{
public:
    explicit PictureAtTime(std::unique_ptr<FrameSource> source);

    Result<QImage> at(double seconds);
    FrameSource &source() { return *m_source; }

private:
    Status refill(double seconds);

    std::unique_ptr<FrameSource> m_source;
    std::optional<VideoFrame> m_current;
    std::optional<VideoFrame> m_next; // decoded ahead; empty at the end of the stream
};

// The rear camera as an export follows it: the clips in natural name order, the one open now and
// the offset from front to rear video time.
struct RearCamera
{
    QList<VideoClip> clips;
    int index = -1;
    double offset = 0;
    std::unique_ptr<FrameSource> source;
};

// The pictures of one stretch frame.
struct StretchPictures
{
    int index = 0;
    double videoTime = 0;
    QImage front;
    bool hasRear = false;
    QImage rear;
    QSize rearSize; // the rear source's frame size
};

// Decodes the pictures of every frame of an export's stretch ahead of the painter, on a thread
// of its own, a few frames at most: the front clip sequentially from the stretch's start, and the
// rear camera at front time + offset, moving on to the next rear clip near the end of one.
class StretchDecoder
{
public:
    // `rearTarget` gives the size to decode a rear clip's pictures at from its frame size.
    StretchDecoder(std::unique_ptr<FrameSource> front, QSize frontTarget, std::optional<RearCamera> rear,
                   std::function<QSize(QSize)> rearTarget, ExportStretch stretch, int frameCount,
                   ExportCancelToken cancel);
    ~StretchDecoder();
    StretchDecoder(const StretchDecoder &) = delete;
    StretchDecoder &operator=(const StretchDecoder &) = delete;

    // The next frame's pictures; nothing once every frame was handed out, on cancellation or when
    // decoding failed (then `error` says why).
    std::optional<StretchPictures> take();
    QString error() const;

private:
    void run();
    void rearPicture(StretchPictures &pictures);
    void push(StretchPictures pictures);

    std::unique_ptr<PictureAtTime> m_front;
    std::optional<RearCamera> m_rear;
    std::unique_ptr<PictureAtTime> m_rearReader;
    std::function<QSize(QSize)> m_rearTarget;
    ExportStretch m_stretch;
    int m_frameCount;
    ExportCancelToken m_cancel;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<StretchPictures> m_ready;
    bool m_done = false;
    bool m_stopping = false;
    QString m_error;
    std::thread m_thread;
};

} // namespace gf
