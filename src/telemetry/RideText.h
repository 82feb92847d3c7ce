#pragma once

#include <optional>
#include <string_view>

// Readers of the number and time texts found in ride files. All take UTF-8 text and never throw.
namespace gf {

// The leading decimal number of the text after optional white space ("12.5 m" → 12.5), or none
// when there is no number or it is not finite.
std::optional<double> parseLeadingDecimal(std::string_view text);

// The leading whole number after optional white space and sign ("142.7" → 142), or none.
std::optional<double> parseLeadingInteger(std::string_view text);

// An ISO 8601 date-time ("2024-05-01T07:30:00.250Z", "+02:00" offsets, or no zone, which reads
// as local time; a bare date reads as UTC midnight) as seconds since the Unix epoch, kept to the
// millisecond. None when the text is not such a date-time.
std::optional<double> parseIsoDateTime(std::string_view text);

// The text without leading and trailing XML white space.
std::string_view trimmed(std::string_view text);

} // namespace gf
