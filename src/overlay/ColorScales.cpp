#include "overlay/ColorScales.h"

#include <array>

namespace gf {

namespace {

// Green to red in five bands; `limits` are the lower bounds of bands two to five.
QString band(double value, const std::array<double, 4> &limits)
{
    static const std::array<QString, 5> colors = {
        QStringLiteral("#22c55e"), QStringLiteral("#84cc16"), QStringLiteral("#eab308"),
        QStringLiteral("#f97316"), QStringLiteral("#ef4444"),
    };
    for (std::size_t i = 0; i < limits.size(); ++i) {
        if (value < limits[i])
            return colors[i];
    }
    return colors.back();
}

} // namespace

QString heartRateColor(double bpm)
{
    return band(bpm, {120, 140, 155, 170});
}

QString powerColor(double watts)
{
    return band(watts, {150, 200, 250, 300});
}

} // namespace gf
