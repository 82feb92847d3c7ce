#pragma once

#include "common/Result.h"
#include "export/ExportOptions.h"

#include <QImage>

namespace gf {

// Runs one export to its end: chooses the stretch, decodes the front clip (and the rear camera)
// sequentially, paints every frame with the overlay, banners and markers, mixes the sound,
// appends the ride-stats card and writes the MP4 file. Blocks its caller, so call it off the GUI
// thread; progress and cancellation work through `options`. Decoding, painting and encoding run
// on threads of their own. A failed or cancelled export leaves no file behind.
ExportOutcome exportHighlight(const ExportOptions &options);

// The one stretch frame an export would paint at `videoTime`, for checking layouts without
// encoding. Blocks its caller.
Result<QImage> renderExportFrame(const ExportOptions &options, double videoTime);

} // namespace gf
