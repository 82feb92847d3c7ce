/*
 * Converts decoded frames into RGB32 QImages or I420 planes at a requested size, then turns them
 * clockwise by 0, 90, 180 or 270 degrees. Plain 4:2:0 frames at their own size go through libyuv.
 * Anything that needs scaling or another pixel format goes through a swscale context, which
 * scaler() rebuilds only when the source geometry, format, colour details, target or speed change.
 * Both paths pick BT.709 or BT.601, and full or limited range, from the frame alone, so they agree
 * on colours. Images returned by toImage are also kept in a small pool, and takeImage reuses one
 * once no other holder still references it.
 */
#include "media/internal/FrameConverter.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <libyuv.h>

namespace gf::ffmpeg {

namespace {

bool isFullRange(const AVFrame *frame)
{
    // Full range when the frame is tagged so, or when it uses one of the YUVJ formats, which imply
    // full range.
    return frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P
        || frame->format == AV_PIX_FMT_YUVJ422P || frame->format == AV_PIX_FMT_YUVJ444P;
}

// Untagged video is treated as BT.601, as FFmpeg's own conversions do, so that every path of this
// converter (libyuv or swscale) gives the same colours.
bool isBt709(const AVFrame *frame)
{
    // Any other value, tagged or not, selects the BT.601 coefficients.
    return frame->colorspace == AVCOL_SPC_BT709;
}

bool isPlain420(const AVFrame *frame)
{
    // Only 8-bit planar 4:2:0 qualifies for the libyuv paths; semi-planar, deeper or 4:2:2 input
    // goes through swscale.
    return frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
}

QSize beforeRotation(QSize output, int rotation)
{
    // The size to convert to before turning: a 1080×1920 output at 90 degrees needs a 1920×1080
    // upright picture.
    return rotation == 90 || rotation == 270 ? output.transposed() : output;
}

libyuv::RotationMode rotationMode(int rotation)
{
    switch (rotation) {
    case 90: return libyuv::kRotate90;
    case 180: return libyuv::kRotate180;
    case 270: return libyuv::kRotate270;
    // Any other value means no turn.
    default: return libyuv::kRotate0;
    }
}

} // namespace

QImage FrameConverter::takeImage(QSize size)
{
    // Taken out of the pool while it is written, so that writing does not detach (copy) it.
    for (auto it = m_pool.begin(); it != m_pool.end(); ++it) {
        // isDetached means the pool holds the only reference, so no caller still uses the picture
        // and writing into it will not copy it.
        if (it->size() == size && it->isDetached()) {
            QImage image = std::move(*it);
            m_pool.erase(it);
            return image;
        }
    }
    // A fresh allocation, which QImage leaves null when memory runs out; the callers test for
    // that.
    return QImage(size, QImage::Format_RGB32);
}

void FrameConverter::keep(const QImage &image)
{
    // Enough for a player's queue of pictures plus the one on screen.
    constexpr std::size_t POOL_SIZE = 8;
    // The oldest entry goes first, so the pool keeps the eight pictures handed out most recently.
    if (m_pool.size() >= POOL_SIZE)
        m_pool.erase(m_pool.begin());
    m_pool.push_back(image);
}

SwsContext *FrameConverter::scaler(const AVFrame *frame, QSize size, AVPixelFormat target, bool fast)
{
    // Every input that affects the swscale setup, including colour space and range, is in the key,
    // so a change in any of them rebuilds the context.
    const Key key{frame->width, frame->height, frame->format, size.width(), size.height(), int(target),
                  int(frame->colorspace), isFullRange(frame) ? 1 : 0, fast};
    if (m_scaler && key == m_key)
        return m_scaler.get();
    m_scaler.reset(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), size.width(),
                                  size.height(), target, fast ? SWS_FAST_BILINEAR : SWS_BICUBIC, nullptr, nullptr,
                                  nullptr));
    // On failure m_scaler stays null and m_key unchanged, so the next call tries again instead of
    // reusing a stale context.
    if (!m_scaler)
        return nullptr;
    const int *matrix = sws_getCoefficients(isBt709(frame) ? SWS_CS_ITU709 : SWS_CS_ITU601);
    // BGRA output is written full range and YUV420P output limited range, matching the
    // limited-range frames that toYuv copies directly.
    const bool targetFull = target != AV_PIX_FMT_YUV420P;
    // The same matrix on both sides means only the range changes. Brightness 0 and contrast and
    // saturation of 1 << 16 (1.0 in 16.16 fixed point) leave the picture otherwise untouched.
    sws_setColorspaceDetails(m_scaler.get(), matrix, isFullRange(frame) ? 1 : 0, matrix, targetFull ? 1 : 0, 0,
                             1 << 16, 1 << 16);
    m_key = key;
    return m_scaler.get();
}

Result<QImage> FrameConverter::toImage(const AVFrame *frame, QSize output, int rotation, bool fast)
{
    if (output.isEmpty())
        return Result<QImage>::failure(QStringLiteral("Requested an empty picture size"));
    const QSize size = beforeRotation(output, rotation);
    // With a rotation, the upright picture is only an intermediate that is never returned, so it
    // is allocated fresh rather than taken from the pool.
    QImage upright = rotation == 0 ? takeImage(size) : QImage(size, QImage::Format_RGB32);
    if (upright.isNull())
        return Result<QImage>::failure(QStringLiteral("Out of memory for a %1×%2 picture").arg(size.width()).arg(size.height()));

    if (isPlain420(frame) && size == QSize(frame->width, frame->height)) {
        // libyuv converts at full size about ten times faster than swscale.
        const libyuv::YuvConstants *constants = isFullRange(frame)
            ? (isBt709(frame) ? &libyuv::kYuvF709Constants : &libyuv::kYuvJPEGConstants)
            : (isBt709(frame) ? &libyuv::kYuvH709Constants : &libyuv::kYuvI601Constants);
        // libyuv's ARGB is B, G, R, A in memory, which is the layout of Format_RGB32 on
        // little-endian hosts.
        libyuv::I420ToARGBMatrix(frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1],
                                 frame->data[2], frame->linesize[2], upright.bits(), int(upright.bytesPerLine()),
                                 constants, size.width(), size.height());
    } else {
        // AV_PIX_FMT_BGRA has the same byte layout as Format_RGB32 on little-endian hosts.
        SwsContext *context = scaler(frame, size, AV_PIX_FMT_BGRA, fast);
        if (!context)
            return Result<QImage>::failure(QStringLiteral("Cannot convert pictures of the format %1")
                                               .arg(QString::fromUtf8(av_get_pix_fmt_name(AVPixelFormat(frame->format)))));
        uint8_t *planes[4] = {upright.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(upright.bytesPerLine()), 0, 0, 0};
        // Converts the whole source, rows 0 to frame->height, into one packed plane.
        sws_scale(context, frame->data, frame->linesize, 0, frame->height, planes, strides);
    }
    if (rotation == 0) {
        keep(upright);
        return upright;
    }
    // The turned picture is the one returned, so it comes from the pool and goes back into it.
    QImage turned = takeImage(output);
    if (turned.isNull())
        return Result<QImage>::failure(QStringLiteral("Out of memory for a %1×%2 picture").arg(output.width()).arg(output.height()));
    // The width and height given are those of the source, the upright picture.
    libyuv::ARGBRotate(upright.constBits(), int(upright.bytesPerLine()), turned.bits(), int(turned.bytesPerLine()),
                       size.width(), size.height(), rotationMode(rotation));
    keep(turned);
    return turned;
}

Result<YuvFrame> FrameConverter::toYuv(const AVFrame *frame, QSize output, int rotation, bool fast)
{
    if (output.isEmpty())
        return Result<YuvFrame>::failure(QStringLiteral("Requested an empty picture size"));
    const QSize size = beforeRotation(output, rotation);
    // Planes are tightly packed, and chroma is half size rounded up: a 1921×1081 picture gets
    // 1921-byte luma rows and 961×541 chroma planes.
    const auto allocate = [](QSize s) {
        YuvFrame yuv;
        yuv.size = s;
        yuv.strideY = s.width();
        yuv.strideU = yuv.strideV = (s.width() + 1) / 2;
        const int chromaRows = (s.height() + 1) / 2;
        // Left uninitialised because the copy or conversion writes every byte.
        yuv.y = QByteArray(qsizetype(yuv.strideY) * s.height(), Qt::Uninitialized);
        yuv.u = QByteArray(qsizetype(yuv.strideU) * chromaRows, Qt::Uninitialized);
        yuv.v = QByteArray(qsizetype(yuv.strideV) * chromaRows, Qt::Uninitialized);
        return yuv;
    };
    YuvFrame upright = allocate(size);
    // The conversion keeps the source matrix, so the planes carry the frame's BT.709 or BT.601
    // coefficients.
    upright.bt709 = isBt709(frame);
    auto *y = reinterpret_cast<uint8_t *>(upright.y.data());
    auto *u = reinterpret_cast<uint8_t *>(upright.u.data());
    auto *v = reinterpret_cast<uint8_t *>(upright.v.data());

    // Copied directly only when nothing needs to change. Full-range and YUVJ420P frames go through
    // swscale, which brings them to limited range.
    if (frame->format == AV_PIX_FMT_YUV420P && !isFullRange(frame) && size == QSize(frame->width, frame->height)) {
        libyuv::I420Copy(frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1], frame->data[2],
                         frame->linesize[2], y, upright.strideY, u, upright.strideU, v, upright.strideV, size.width(),
                         size.height());
    } else {
        SwsContext *context = scaler(frame, size, AV_PIX_FMT_YUV420P, fast);
        if (!context)
            return Result<YuvFrame>::failure(QStringLiteral("Cannot convert pictures of the format %1")
                                                 .arg(QString::fromUtf8(av_get_pix_fmt_name(AVPixelFormat(frame->format)))));
        uint8_t *planes[4] = {y, u, v, nullptr};
        int strides[4] = {upright.strideY, upright.strideU, upright.strideV, 0};
        sws_scale(context, frame->data, frame->linesize, 0, frame->height, planes, strides);
    }
    if (rotation == 0)
        return upright;
    // Allocated at the displayed size, so for 90 or 270 degrees its planes have the transposed
    // dimensions of the upright ones.
    YuvFrame turned = allocate(output);
    turned.bt709 = upright.bt709;
    libyuv::I420Rotate(y, upright.strideY, u, upright.strideU, v, upright.strideV,
                       reinterpret_cast<uint8_t *>(turned.y.data()), turned.strideY,
                       reinterpret_cast<uint8_t *>(turned.u.data()), turned.strideU,
                       reinterpret_cast<uint8_t *>(turned.v.data()), turned.strideV, size.width(), size.height(),
                       rotationMode(rotation));
    return turned;
}

} // namespace gf::ffmpeg
