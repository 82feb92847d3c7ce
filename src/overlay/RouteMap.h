#pragma once

#include "telemetry/TelemetryPoint.h"

#include <QtGlobal>

#include <span>

class QPainter;

namespace gf {

// The ride's track in the box (x, y, w, h), north up, degrees of longitude narrowed by the
// cosine of the latitude, coloured from green at the start to orange-red at the finish, with a
// green start dot and a red end dot; s scales line widths and dots. Uses the samples that have
// both `lat` and `lon` (the route), in ride order; draws nothing for fewer than two of them or a
// box under 20 × 20. Long rides are thinned to 500 to 1,000 points. Leaves the painter's state as
// it found it; keeps nothing; any thread.
void drawRouteMap(QPainter &ctx, std::span<const TelemetryPoint> samples, qreal x, qreal y, qreal w, qreal h,
                  qreal s);

} // namespace gf
