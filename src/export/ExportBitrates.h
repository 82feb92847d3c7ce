#pragma once

#include <QString>

#include <array>

namespace gf {

struct ExportBitrate
{
    const char *quality;
    qint64 bitsPerSecond;
};

// Video bitrate of each export quality.
inline constexpr std::array<ExportBitrate, 5> EXPORT_BITRATES{{
    {"low", 2'000'000},
    {"medium", 8'000'000},
    {"high", 15'000'000},
    {"hd", 30'000'000},
    {"ultra", 50'000'000},
}};

// The bitrate of `quality`; 0 for a quality that is not in the table.
qint64 exportBitrate(const QString &quality);

} // namespace gf
