#pragma once

#include <QString>

#include <optional>

namespace gf {

// The Sync Offset field's committed text: its leading decimal number after optional white space
// (optional sign, digits with an optional point, optional exponent), so "12.5s" gives 12.5.
// None when the text does not begin with a number.
std::optional<double> parseTypedOffset(const QString &text);

} // namespace gf
