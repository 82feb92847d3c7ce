#include "telemetry/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gf {

namespace {

bool isImperial(const UnitSystem &units)
{
    return units == QLatin1String("imperial");
}

// Writes the integer `scaled` as a number with `decimals` digits after the point.
QString placeDecimalPoint(long double scaled, int decimals)
{
    if (!std::isfinite(static_cast<double>(scaled)) || std::fabs(static_cast<double>(scaled)) >= 9e18)
        return QString::number(static_cast<double>(scaled / std::pow(10.0L, decimals)), 'f', decimals);
    const auto n = static_cast<std::int64_t>(scaled);
    QString digits = QString::number(n < 0 ? -n : n);
    if (decimals > 0) {
        digits = digits.rightJustified(decimals + 1, QLatin1Char('0'));
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString formatFixed(double value, int decimals)
{
    // A double times 10^d (d ≤ 3) is exact in the 64-bit mantissa of long double, so rounding the
    // product rounds the exact stored value: 0.25 → 0.3 while 0.15 (stored just below) → 0.1.
    const long double scaled = std::roundl(static_cast<long double>(value) * std::pow(10.0L, decimals));
    return placeDecimalPoint(scaled == 0 ? 0.0L : scaled, decimals);
}

double roundHalfUp(double value)
{
    // In long double, value + 0.5 is exact, so a value just below a half cannot round up by accident.
    const long double rounded = std::floor(static_cast<long double>(value) + 0.5L);
    return rounded == 0 ? 0.0 : static_cast<double>(rounded);
}

QString formatWhole(double value)
{
    return placeDecimalPoint(roundHalfUp(value), 0);
}

DisplayValue formatSpeed(double kmh, const UnitSystem &units)
{
    if (isImperial(units))
        return {formatFixed(kmh * MILES_PER_KM, 1), QStringLiteral("mph")};
    return {formatFixed(kmh, 1), QStringLiteral("km/h")};
}

DisplayValue formatElevation(double metres, const UnitSystem &units)
{
    if (isImperial(units))
        return {formatWhole(metres * FEET_PER_METRE), QStringLiteral("ft")};
    return {formatWhole(metres), QStringLiteral("m")};
}

DisplayValue formatDistance(double metres, const UnitSystem &units)
{
    if (isImperial(units))
        return {formatFixed(metres / 1000.0 * MILES_PER_KM, 1), QStringLiteral("mi")};
    return {formatFixed(metres / 1000.0, 1), QStringLiteral("km")};
}

namespace {

// Whole seconds of |seconds|, fractions dropped. Non-finite input reads as 0 and absurd magnitudes
// are clamped, so a broken time can never reach an undefined float-to-integer conversion.
std::int64_t wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    return static_cast<std::int64_t>(std::floor(std::min(std::fabs(seconds), 1e15)));
}

} // namespace

QString formatClock(double seconds)
{
    const bool negative = seconds < 0;
    const std::int64_t whole = wholeSeconds(seconds);
    const QString text = QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
    return negative && whole > 0 ? QLatin1Char('-') + text : text;
}

QString formatElapsed(double seconds)
{
    const bool negative = seconds < 0;
    const std::int64_t whole = wholeSeconds(seconds);
    const std::int64_t hours = whole / 3600;
    const std::int64_t minutes = (whole % 3600) / 60;
    const std::int64_t secs = whole % 60;
    QString text;
    if (hours > 0)
        text = QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
    else
        text = QStringLiteral("%1:%2").arg(minutes).arg(secs, 2, 10, QLatin1Char('0'));
    return negative && whole > 0 ? QLatin1Char('-') + text : text;
}

} // namespace gf
