/*
 * Works out the size of an exported frame and where the front picture sits in it, plus the stretch
 * of video time an export covers and its frame count.
 */
#include "export/ExportGeometry.h"

#include "telemetry/Units.h"

#include <algorithm>
#include <cmath>

namespace gf {

ExportGeometry computeExportGeometry(int sourceWidth, int sourceHeight, const QString &aspectRatio)
{
    ExportGeometry g;
    const bool portrait = aspectRatio == QLatin1String("9:16");
    const bool square = aspectRatio == QLatin1String("1:1");
    // A 1920 × 1080 source in "9:16" gets a 1080 × 1920 frame and a picture 608 high (607.5
    // rounded up) with its top at 656. A zero width skips this branch and so avoids the division.
    if ((portrait || square) && sourceWidth > 0) {
        g.width = 1080;
        g.height = portrait ? 1920 : 1080;
        g.pictureWidth = 1080;
        g.pictureHeight = int(roundHalfUp(1080.0 * sourceHeight / sourceWidth));
        g.pictureY = int(roundHalfUp((g.height - g.pictureHeight) / 2.0));
        g.letterboxed = true;
        return g;
    }
    g.width = sourceWidth;
    g.height = aspectRatio == QLatin1String("16:9") ? int(roundHalfUp(sourceWidth * 9.0 / 16.0)) : sourceHeight;
    g.pictureWidth = sourceWidth;
    g.pictureHeight = sourceHeight;
    return g;
}

int ExportStretch::frameCount() const
{
    // A length that is a whole number of frames up to rounding noise is that many frames.
    return std::max(0, int(std::ceil(length() * EXPORT_FPS - 1e-6)));
}

ExportStretch exportWindow(double centre, double length, double duration)
{
    ExportStretch stretch;
    stretch.start = std::max(0.0, centre - length / 2);
    stretch.end = stretch.start + length;
    // With centre 95, length 20 and duration 100, the window 85 … 105 is pulled back to 80 … 100.
    if (stretch.end > duration) {
        stretch.end = duration;
        stretch.start = std::max(0.0, duration - length);
    }
    return stretch;
}

} // namespace gf
