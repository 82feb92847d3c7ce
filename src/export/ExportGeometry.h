#pragma once

#include <QString>

namespace gf {

// Where the front picture goes in an exported frame.
struct ExportGeometry
{
    int width = 0;          // W, the frame
    int height = 0;         // H
    int pictureY = 0;       // Ty: the picture's top edge (its left edge is always 0)
    int pictureWidth = 0;   // Wp
    int pictureHeight = 0;  // Hp
    bool letterboxed = false; // information bands above and below the picture

    int topBand() const { return pictureY; }
    int bottomBand() const { return height - pictureY - pictureHeight; }
    bool operator==(const ExportGeometry &) const = default;
};

// For a source of sourceWidth × sourceHeight and the format "original", "9:16", "1:1" or "16:9"
// (anything else acts as "original"). Halves round upward.
ExportGeometry computeExportGeometry(int sourceWidth, int sourceHeight, const QString &aspectRatio);

// The stretch of video time an export covers.
struct ExportStretch
{
    double start = 0;
    double end = 0;

    double length() const { return end - start; }
    // ⌈length × 30⌉: the frames of the stretch at 30 per second.
    int frameCount() const;
};

inline constexpr int EXPORT_FPS = 30;
inline constexpr int END_CARD_FRAMES = 90;

// A window of `length` seconds centred on `centre`, kept within 0 … duration.
ExportStretch exportWindow(double centre, double length, double duration);

} // namespace gf
