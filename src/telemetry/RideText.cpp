/*
 * Reads number and ISO 8601 texts from ride files without exceptions. The screening and digit
 * reading are written out by hand, so the characters accepted are exactly those checked here.
 * parseLeadingDecimal screens the first character and then uses from_chars. parseLeadingInteger
 * adds up leading digits into a double. parseIsoDateTime reads fixed-width date and time fields,
 * checks them against the calendar, and counts days with daysFromCivil. It then applies an
 * explicit zone offset, or treats the text as local wall-clock time through QDateTime.
 */
#include "telemetry/RideText.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace gf {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view skipLeadingSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return text.substr(i);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads exactly `count` digits at `pos`, advancing it.
bool readDigits(std::string_view s, std::size_t &pos, int count, int &out)
{
    // On failure pos and out are left unchanged; pos only moves once all `count` characters are
    // digits.
    if (pos + count > s.size())
        return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = s[pos + i];
        if (!isDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; parseIsoDateTime checks the month before calling.
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts years from March, so a leap day falls at the end of the counted year. 1970-01-01
    // works out to era 4, yoe 369, doy 306 and doe 135080, giving 584388 + 135080 − 719468 = 0;
    // 2000-03-01 gives 11017.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

} // namespace

std::string_view trimmed(std::string_view text)
{
    text = skipLeadingSpace(text);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<double> parseLeadingDecimal(std::string_view text)
{
    text = skipLeadingSpace(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // A leading '+' was stripped above because from_chars rejects it. "-inf" and "-nan" pass this
    // screen, but the finiteness test below rejects them.
    if (text.empty() || !(isDigit(text.front()) || text.front() == '.' || text.front() == '-'))
        return std::nullopt; // from_chars would also take "inf" and "nan", which are not numbers here
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An out-of-range text such as "1e999" sets ec and gives none.
    if (ec != std::errc() || end == text.data() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseLeadingInteger(std::string_view text)
{
    text = skipLeadingSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t i = 0;
    double value = 0;
    // Reading stops at the first non-digit, so "142.7" gives 142; a sign with no digit after it,
    // such as "-", gives none.
    while (i < text.size() && isDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (i == 0)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> parseIsoDateTime(std::string_view text)
{
    const std::string_view s = trimmed(text);
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0;
    // The date fields have fixed widths (four-digit year, two-digit month and day), so "2024-5-01"
    // is rejected.
    if (!readDigits(s, pos, 4, year) || pos >= s.size() || s[pos++] != '-' || !readDigits(s, pos, 2, month)
        || pos >= s.size() || s[pos++] != '-' || !readDigits(s, pos, 2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // A bare date is midnight UTC: the day count times 86400.
    if (pos == s.size())
        return static_cast<double>(days) * 86400.0;

    if (s[pos] != 'T' && s[pos] != 't' && s[pos] != ' ')
        return std::nullopt;
    ++pos;
    int hour = 0, minute = 0, second = 0, millis = 0;
    if (!readDigits(s, pos, 2, hour) || pos >= s.size() || s[pos++] != ':' || !readDigits(s, pos, 2, minute))
        return std::nullopt;
    // Seconds are optional, so "07:30Z" reads as 07:30:00.
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!readDigits(s, pos, 2, second))
            return std::nullopt;
        // Either '.' or ',' starts a fraction. Only the first three digits count, and shorter
        // fractions are padded: ".25" gives 250 ms, ".2506" gives 250 ms.
        if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
            ++pos;
            int digits = 0;
            while (pos < s.size() && isDigit(s[pos])) {
                if (digits < 3)
                    millis = millis * 10 + (s[pos] - '0');
                ++digits;
                ++pos;
            }
            if (digits == 0)
                return std::nullopt;
            for (int i = digits; i < 3; ++i)
                millis *= 10;
        }
    }
    // Second 60 is allowed for a leap second; hour 24 is rejected.
    if (hour > 23 || minute > 59 || second > 60)
        return std::nullopt;

    const std::int64_t clockMs = ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millis;
    if (pos == s.size()) {
        // No zone designator: the rider's local wall-clock time, with the offset of that very moment
        // (a leap second is read as the second after :59).
        const int leap = second == 60 ? 1 : 0;
        // QTime cannot hold second 60, so :60 is built as :59 and the missing second is added back
        // to the epoch milliseconds.
        const QDateTime local(QDate(year, month, day), QTime(hour, minute, second - leap, millis), Qt::LocalTime);
        // A local time that Qt cannot build gives none.
        if (!local.isValid())
            return std::nullopt;
        return static_cast<double>(local.toMSecsSinceEpoch() + leap * 1000) / 1000.0;
    }

    std::int64_t offsetMinutes = 0;
    if (s[pos] == 'Z' || s[pos] == 'z') {
        ++pos;
    } else if (s[pos] == '+' || s[pos] == '-') {
        const int sign = s[pos] == '-' ? -1 : 1;
        ++pos;
        int oh = 0, om = 0;
        if (!readDigits(s, pos, 2, oh))
            return std::nullopt;
        // "+05:30", "+0530" and "+05" are all read; the minutes are read only when text follows
        // the hours.
        if (pos < s.size() && s[pos] == ':')
            ++pos;
        if (pos < s.size() && !readDigits(s, pos, 2, om))
            return std::nullopt;
        if (oh > 23 || om > 59)
            return std::nullopt;
        offsetMinutes = sign * (oh * 60 + om);
    } else {
        return std::nullopt;
    }
    // Any text after the zone designator rejects the whole value.
    if (pos != s.size())
        return std::nullopt;
    // "2024-05-01T07:30:00.250+02:00" is day 19844 (1714521600 s), plus 27000.25 s of clock time,
    // minus 7200 s of offset: 1714541400.25.
    const std::int64_t ms = days * 86400000 + clockMs - offsetMinutes * 60000;
    return static_cast<double>(ms) / 1000.0;
}

} // namespace gf
