#pragma once

#include "telemetry/Units.h"

#include <QString>

#include <optional>

namespace gf {

// Corner of the video in which the tile block sits.
enum class OverlayPosition { TopLeft, TopRight, BottomLeft, BottomRight };

// Orientation correction of the camera picture. Applied by the preview and the export to the
// picture only; the overlay itself is never turned or mirrored.
enum class VideoRotation { None, Rotate180, FlipH, FlipV };

// The user's overlay settings. One value for the whole run, owned by the workspace; every edit
// replaces it whole. Plain data, safe to copy between threads.
struct OverlaySettings
{
    bool showSpeed = true;
    bool showHeartRate = true;
    bool showPower = true;
    bool showCadence = true;
    bool showElevation = true;
    bool showGradient = true; // the DISTANCE tile; the panel labels this toggle "Distance"
    OverlayPosition position = OverlayPosition::BottomLeft;
    double opacity = 0.85; // 0.1 to 1, multiplies every drawn pixel's alpha
    double scale = 1.0;    // 0.5 to 2, multiplies every length, offset and font size
    UnitSystem units = QStringLiteral("imperial");
    VideoRotation videoRotation = VideoRotation::None;

    bool operator==(const OverlaySettings &) const = default;
};

// The settings every run starts from.
OverlaySettings defaultOverlaySettings();

// The settings' vocabulary: "top-left", "top-right", "bottom-left", "bottom-right" and
// "none", "rotate-180", "flip-h", "flip-v". Parsing is exact; an unknown text gives nothing.
QString toString(OverlayPosition position);
QString toString(VideoRotation rotation);
std::optional<OverlayPosition> overlayPositionFromString(const QString &text);
std::optional<VideoRotation> videoRotationFromString(const QString &text);

} // namespace gf
