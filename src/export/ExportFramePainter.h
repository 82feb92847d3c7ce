#pragma once

#include "export/AnimationMarker.h"
#include "export/ExportGeometry.h"
#include "overlay/OverlaySettings.h"
#include "telemetry/TelemetryPoint.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace gf {

// The peak banner of a peak export: its value and the video time it belongs to.
struct PeakBannerData
{
    double value = 0;     // watts or km/h
    double videoTime = -1;
};

// Everything one stretch frame is painted from.
struct ExportFrame
{
    ExportGeometry geometry;
    int index = 0;          // frame of the stretch, from 0
    double videoTime = 0;   // t, seconds into the front clip
    ExportStretch stretch;  // for the first frame's log lines

    const Ride *ride = nullptr;
    double syncOffset = 0;
    OverlaySettings overlayConfig;  // rotation, units and switches as the user set them
    OverlaySettings scaledSettings; // the same with the scale fitted to the frame
    QString clipMode;
    QString rearLayout;

    QImage frontPicture;    // the front picture shown at t (may be null before the first frame)
    QSize frontSize;        // Ws × Hs, the front source's frame size
    bool hasRear = false;   // a rear source is open
    QImage rearPicture;     // the rear picture at the rear time (may be null: not decoded yet)
    QSize rearSize;         // the rear source's frame size

    std::optional<PeakBannerData> banner;
    QList<AnimationMarker> markers; // in the order they are drawn
};

// The markers an export draws: the list when it is not empty, else the single mark, else none.
QList<AnimationMarker> effectiveMarkers(const QList<AnimationMarker> &markers,
                                        const std::optional<AnimationMarker> &mark);

// Appearance of the peak banner, a marker's banner and a marker's zoom at d = t − their time:
// none outside their windows, else 0 … 1.
std::optional<double> peakBannerAlpha(double d);
std::optional<double> markerBannerAlpha(double d);
std::optional<double> markerZoom(double d);

// "pip", "split-50", "split-70-30" or "none"; any other value acts as "split-50".
QString normalisedRearLayout(const QString &layout);

// Where the front picture goes: the picture area, or its top share when the rear camera splits
// the frame (`split`). `frontSize` is the front source's frame size.
QRectF frontPictureRect(const ExportGeometry &geometry, QSize frontSize, bool split, const QString &rearLayout);

// Where the rear picture of a clip of `rearSize` goes in "pip" or a split layout.
QRectF rearPictureRect(const ExportGeometry &geometry, QSize rearSize, const QString &rearLayout);

// Paints one stretch frame on `surface` (W × H, ARGB32 premultiplied): background, pictures,
// bands, overlay, banners, zoom. Logs the first frame's diagnostics. Any thread, one surface each.
void paintExportFrame(QImage &surface, const ExportFrame &frame);

} // namespace gf
