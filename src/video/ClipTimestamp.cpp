#include "video/ClipTimestamp.h"

#include <QDateTime>
#include <QTimeZone>

namespace gf {

namespace {

constexpr int TIMESTAMP_DIGITS = 14;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int digitsAt(const QString &text, qsizetype from, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (text.at(from + i).unicode() - '0');
    return value;
}

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1..12, any day count).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Reads the fourteen digits at `from` as a local wall-clock time and returns its epoch seconds.
// Out-of-range fields are first folded into a plain wall-clock count of seconds, so that
// month 13, day 32 or hour 24 roll over into the next unit exactly as a calendar would.
std::optional<qint64> localTimeAt(const QString &text, qsizetype from)
{
    const qint64 year = digitsAt(text, from, 4);
    const qint64 month = digitsAt(text, from + 4, 2);
    const qint64 day = digitsAt(text, from + 6, 2);
    const qint64 hour = digitsAt(text, from + 8, 2);
    const qint64 minute = digitsAt(text, from + 10, 2);
    const qint64 second = digitsAt(text, from + 12, 2);

    const qint64 monthIndex = month - 1; // month 00 is December of the year before
    const qint64 normYear = year + floorDiv(monthIndex, 12);
    const qint64 normMonth = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    const qint64 days = daysFromCivil(normYear, normMonth, 1) + (day - 1);
    const qint64 wallSeconds = days * 86400 + hour * 3600 + minute * 60 + second;

    // The wall-clock reading expressed as if it were UTC, then reinterpreted in the local zone.
    const QDateTime naive = QDateTime::fromSecsSinceEpoch(wallSeconds, QTimeZone::utc());
    const QDateTime local(naive.date(), naive.time(), Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    return local.toSecsSinceEpoch();
}

qsizetype firstDigitRun(const QString &text)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        run = isAsciiDigit(text.at(i)) ? run + 1 : 0;
        if (run == TIMESTAMP_DIGITS)
            return i + 1 - TIMESTAMP_DIGITS;
    }
    return -1;
}

} // namespace

std::optional<qint64> parseClipTimestamp(const QString &fileName)
{
    const qsizetype at = firstDigitRun(fileName);
    if (at < 0)
        return std::nullopt;
    return localTimeAt(fileName, at);
}

std::optional<qint64> parseLeadingTimestamp(const QString &fileName)
{
    if (fileName.size() < TIMESTAMP_DIGITS)
        return std::nullopt;
    for (int i = 0; i < TIMESTAMP_DIGITS; ++i) {
        if (!isAsciiDigit(fileName.at(i)))
            return std::nullopt;
    }
    return localTimeAt(fileName, 0);
}

} // namespace gf
