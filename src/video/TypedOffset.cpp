#include "video/TypedOffset.h"

#include <QRegularExpression>

#include <cmath>

namespace gf {

std::optional<double> parseTypedOffset(const QString &text)
{
    // The number must be anchored at the start; an exponent only counts when digits follow it,
    // so "3e" reads as 3 and "1e5x" as 100000.
    static const QRegularExpression leadingNumber(
        QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    // An exponent too large gives infinity; an offset must stay a real number of seconds.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace gf
