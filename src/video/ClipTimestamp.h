#pragma once

#include <QString>

#include <optional>

namespace gf {

// Recording times from dashcam file names: fourteen digits YYYYMMDDhhmmss in the computer's local
// time zone, fields beyond their range carried over as calendar arithmetic does (month 13 is
// January of the next year). Both return seconds since the Unix epoch, or none.

// The first run of fourteen consecutive ASCII digits anywhere in the name (the first fourteen of
// a longer run). "GOPR20240601083000.mp4" has one; "20240601_083000.mp4" has none.
std::optional<qint64> parseClipTimestamp(const QString &fileName);

// Only when the name begins with the fourteen digits.
std::optional<qint64> parseLeadingTimestamp(const QString &fileName);

} // namespace gf
