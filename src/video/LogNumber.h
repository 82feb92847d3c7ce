#pragma once

#include <QString>

namespace gf {

// A number as the log lines print it: whole numbers without a fraction, others in their shortest
// round-tripping form.
QString logNumber(double value);

} // namespace gf
