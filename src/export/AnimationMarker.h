#pragma once

#include <QString>

namespace gf {

// The user's mark on a moment of the video: the export shows a banner and zooms in there.
// Not tied to a clip: `videoTime` is read against whatever clip is exported.
struct AnimationMarker
{
    QString id;              // "marker-{ms since epoch}"
    double videoTime = 0;    // seconds into the front clip
    QString bannerText;
    bool showBanner = true;
    bool slowMotion = true;  // reported in the export log; changes nothing in the picture
    bool zoomEffect = true;

    bool operator==(const AnimationMarker &) const = default;
};

} // namespace gf
