#pragma once

#include <QString>

namespace gf {

inline constexpr double MILES_PER_KM = 0.621371;
inline constexpr double FEET_PER_METRE = 3.28084;

// "metric" or "imperial"; any value other than "imperial" is treated as metric.
using UnitSystem = QString;

struct DisplayValue
{
    QString value; // the number, already formatted
    QString unit;

    bool operator==(const DisplayValue &) const = default;
};

DisplayValue formatSpeed(double kmh, const UnitSystem &units);
DisplayValue formatElevation(double metres, const UnitSystem &units);
DisplayValue formatDistance(double metres, const UnitSystem &units);

// m:ss, minutes unbounded and unpadded; fractions of a second are dropped.
QString formatClock(double seconds);
// h:mm:ss from one hour on, else m:ss.
QString formatElapsed(double seconds);

// Fixed decimals, an exact half rounded away from zero.
QString formatFixed(double value, int decimals);
// Whole number, an exact half rounded towards positive infinity.
QString formatWhole(double value);
// The same rounding as a number: −2.5 → −2, 2.5 → 3, 0.49999999999999994 → 0.
double roundHalfUp(double value);

} // namespace gf
