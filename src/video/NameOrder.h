#pragma once

#include "video/VideoClip.h"

namespace gf {

// Orders of clips by name under the user's locale (QLocale()). Each returns <0, 0 or >0 like a
// three-way comparison. Callable from any thread.

// Runs of digits compare by their numeric value: clip2 before clip10.
int naturalNameOrder(const VideoClip &a, const VideoClip &b);
// Locale text order alone: clip10 before clip2.
int plainNameOrder(const VideoClip &a, const VideoClip &b);

// Stable sorts by the orders above.
QList<VideoClip> sortedByNaturalName(QList<VideoClip> clips);
QList<VideoClip> sortedByPlainName(QList<VideoClip> clips);

} // namespace gf
