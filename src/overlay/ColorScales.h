#pragma once

#include <QString>

namespace gf {

// The tile colour scales: the band that the unrounded value falls in, as a colour text such as
// "#22c55e". A value that is not a number falls into the top band.
QString heartRateColor(double bpm);
QString powerColor(double watts);

} // namespace gf
