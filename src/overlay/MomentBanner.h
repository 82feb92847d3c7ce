#pragma once

#include <QColor>
#include <QString>

class QPainter;

namespace gf {

// The banner that pops up at a peak or a marker: a glowing rounded box, centred in the W × H area
// whose top-left corner is the painter's current origin, with the title (accent colour) over a
// large white subtitle (may be empty) between two lightning bolts. `alpha` (0 to 1) drives the
// pop (85 % to full size over its first half) and the fade (opaque from 2/3 on); s scales every
// length. The bolts are drawn shapes in the accent colour, not a font glyph, so that they look
// the same on every machine. Leaves the painter's state as it found it; any thread.
//
// The blurred glow shadows of a full-size banner are kept as pictures: at most four banners' worth,
// keyed by the painter's device transform and device size, the box, s and the accent, guarded by
// a mutex, so that the frames of one banner blur once. Nothing else is kept between calls.
void drawMomentBanner(QPainter &ctx, qreal width, qreal height, qreal s, qreal alpha, const QString &title,
                      const QString &subtitle, const QColor &accent);

} // namespace gf
