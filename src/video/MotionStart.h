#pragma once

#include "common/Result.h"

#include <QImage>

#include <functional>
#include <optional>

namespace gf {

class FrameSource;

inline constexpr int MOTION_FRAME_WIDTH = 160;
inline constexpr int MOTION_FRAME_HEIGHT = 90;
// A pixel has changed when its red, green and blue differences add up to more than this.
inline constexpr int MOTION_PIXEL_DIFFERENCE = 90;

struct MotionScanOptions
{
    std::optional<double> scanDuration; // seconds; default min(120, clip length), 120 if unknown
    double sampleInterval = 0.5;        // seconds between samples
    double motionThreshold = 0.08;      // fraction of changed pixels that counts as motion
    int sustainedFrames = 3;            // consecutive changed pairs needed
};

// Fraction of pixels whose |ΔR|+|ΔG|+|ΔB| exceeds MOTION_PIXEL_DIFFERENCE (alpha ignored).
// Both images must have the same size and a 32-bit RGB format.
double changedFraction(const QImage &previous, const QImage &current);

// The decision over a sequence of samples, fed in time order; keeps only the previous frame.
class MotionStartDetector
{
public:
    explicit MotionStartDetector(const MotionScanOptions &options = {});
    // Returns the motion start (video seconds, never negative) once a run of changed pairs has
    // lasted `sustainedFrames`.
    std::optional<double> addSample(double time, const QImage &frame);

private:
    MotionScanOptions m_options;
    QImage m_previous;
    int m_runLength = 0;
    double m_candidate = 0.0;
};

// Number of samples a scan reads: ⌈scanDuration ÷ sampleInterval⌉, without samples beyond the
// clip's length.
int motionSampleCount(const MotionScanOptions &options, std::optional<double> clipDuration);

// Called with i ÷ N before each sample and 1 at the end; from the scanning thread.
using ProgressCallback = std::function<void(double fraction)>;
// Polled between samples; returning true stops the scan with MOTION_SCAN_CANCELLED.
using CancelCheck = std::function<bool()>;

inline constexpr auto MOTION_SCAN_CANCELLED = "Motion scan cancelled";

// The video time (seconds) of the last still frame before the first sustained motion in the
// clip, or 0 when there is none. Decodes forward from the start at 160 × 90; blocks for seconds,
// so call it off the GUI thread. Fails when the video cannot be decoded.
Result<double> detectVideoMotionStart(FrameSource &source, const MotionScanOptions &options = {},
                                      const ProgressCallback &onProgress = {}, const CancelCheck &isCancelled = {});

// The same for the clip at `path`, opening a decoder of its own.
Result<double> detectVideoMotionStart(const QString &path, const MotionScanOptions &options = {},
                                      const ProgressCallback &onProgress = {}, const CancelCheck &isCancelled = {});

} // namespace gf
