/*
 * Whole finite values under 1e15 in magnitude print as integers (3.0 as "3"); others print in
 * their shortest round-tripping form.
 */
#include "video/LogNumber.h"

#include <QLocale>

#include <cmath>

namespace gf {

QString logNumber(double value)
{
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace gf
