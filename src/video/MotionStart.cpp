/*
 * Finds when a clip starts moving by comparing successive small frames. detectVideoMotionStart
 * asks motionSampleCount how many samples to read, sets the FrameSource to 160 × 90 BGRA and feeds
 * each decoded frame in time order to a MotionStartDetector. The detector compares each frame with
 * the one before through changedFraction and tracks runs of changed pairs. The scan callback
 * returns false once a start is found or cancellation is seen.
 */
#include "video/MotionStart.h"

#include "media/FrameSource.h"

#include <cmath>
#include <cstdlib>

namespace gf {

namespace {

constexpr double DEFAULT_SCAN_SECONDS = 120.0;

bool isRgb32(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

double changedFraction(const QImage &previous, const QImage &current)
{
    // Mismatched sizes or a null previous frame give 0, so with the default threshold such a pair
    // can never extend a run of motion.
    if (previous.size() != current.size() || previous.isNull())
        return 0.0;
    const QImage a = isRgb32(previous) ? previous : previous.convertToFormat(QImage::Format_RGB32);
    const QImage b = isRgb32(current) ? current : current.convertToFormat(QImage::Format_RGB32);
    const int width = a.width();
    const int height = a.height();
    qint64 changed = 0;
    for (int y = 0; y < height; ++y) {
        const auto *rowA = reinterpret_cast<const uchar *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const uchar *>(b.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // Bytes 0..2 of a 32-bit pixel are blue, green and red in some order on every
            // platform; the sum does not care which.
            const uchar *pa = rowA + 4 * x;
            const uchar *pb = rowB + 4 * x;
            const int diff = std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]);
            // Example: (10,20,30) against (50,60,70) differs by 40+40+40 = 120 > 90, so the pixel
            // counts; a total of exactly 90 does not.
            changed += diff > MOTION_PIXEL_DIFFERENCE;
        }
    }
    // At 160 × 90 the divisor is 14 400, so the default 0.08 threshold needs more than 1 152
    // changed pixels.
    return static_cast<double>(changed) / (static_cast<double>(width) * height);
}

MotionStartDetector::MotionStartDetector(const MotionScanOptions &options) : m_options(options) {}

std::optional<double> MotionStartDetector::addSample(double time, const QImage &frame)
{
    std::optional<double> start;
    if (!m_previous.isNull()) {
        if (changedFraction(m_previous, frame) > m_options.motionThreshold) {
            // The start is put one interval before the first changed sample, at the still frame of
            // that pair: at 0.5 s with changed pairs ending at 2.0, 2.5 and 3.0, the run reaches 3
            // at 3.0 and 1.5 is returned.
            if (m_runLength == 0)
                m_candidate = time - m_options.sampleInterval;
            ++m_runLength;
            // Holds for the sustained-th and every later changed pair of the run; the clamp keeps
            // a candidate below 0 from escaping.
            if (m_runLength >= m_options.sustainedFrames)
                start = std::max(0.0, m_candidate);
        } else {
            m_runLength = 0;
        }
    }
    m_previous = frame;
    return start;
}

int motionSampleCount(const MotionScanOptions &options, std::optional<double> clipDuration)
{
    // A zero, negative or NaN interval reads nothing and keeps the divisions below finite.
    if (!(options.sampleInterval > 0.0))
        return 0;
    const bool knownLength = clipDuration && *clipDuration > 0.0;
    const double scan = options.scanDuration.value_or(
        knownLength ? std::min(DEFAULT_SCAN_SECONDS, *clipDuration) : DEFAULT_SCAN_SECONDS);
    int count = static_cast<int>(std::ceil(scan / options.sampleInterval - 1e-9));
    if (knownLength) {
        // Samples at t beyond the clip's end are not taken.
        const int inClip = static_cast<int>(std::floor(*clipDuration / options.sampleInterval + 1e-9)) + 1;
        count = std::min(count, inClip);
    }
    return std::max(0, count);
}

Result<double> detectVideoMotionStart(FrameSource &source, const MotionScanOptions &options,
                                      const ProgressCallback &onProgress, const CancelCheck &isCancelled)
{
    const MediaInfo &info = source.info();
    const std::optional<double> duration = info.duration > 0.0 ? std::optional<double>(info.duration) : std::nullopt;
    const int count = motionSampleCount(options, duration);
    source.setOutput(QSize(MOTION_FRAME_WIDTH, MOTION_FRAME_HEIGHT), FrameSource::Format::Bgra,
                     FrameSource::Quality::Fast);

    MotionStartDetector detector(options);
    std::optional<double> found;
    bool cancelled = false;
    const Status scanned = source.scan(0.0, options.sampleInterval, count, [&](int index, const VideoFrame &frame) {
        if (isCancelled && isCancelled()) {
            cancelled = true;
            return false;
        }
        if (onProgress)
            onProgress(static_cast<double>(index) / count);
        // An undecoded frame never reaches the detector, so the next good frame is compared with
        // the last good one.
        if (frame.image.isNull())
            return true;
        found = detector.addSample(index * options.sampleInterval, frame.image);
        return !found.has_value();
    });
    // Checked before the scan's status, so a cancelled scan always reports MOTION_SCAN_CANCELLED.
    if (cancelled)
        return Result<double>::failure(QString::fromLatin1(MOTION_SCAN_CANCELLED));
    if (!scanned.ok())
        return Result<double>::failure(scanned.error());
    if (onProgress)
        onProgress(1.0);
    return found.value_or(0.0);
}

Result<double> detectVideoMotionStart(const QString &path, const MotionScanOptions &options,
                                      const ProgressCallback &onProgress, const CancelCheck &isCancelled)
{
    Result<std::unique_ptr<FrameSource>> source = FrameSource::open(path);
    if (!source.ok())
        return Result<double>::failure(source.error());
    return detectVideoMotionStart(**source, options, onProgress, isCancelled);
}

} // namespace gf
