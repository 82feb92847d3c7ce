#pragma once

// Builders of ride files for tests, benchmarks and fuzz seeds: GPX and TCX texts of a synthetic
// ride, and FIT files written message by message, so each test states the bytes it reads.

#include "telemetry/FitReader.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

namespace gf::testing {

// 2024-05-01T07:30:00Z, the start of every generated ride.
inline constexpr double GENERATED_START_UTC = 1714548600.0;

// A GPX 1.1 text of `count` points one second apart, Garmin-style: elevation, time and, with
// `extensions`, a TrackPointExtension (hr, cad, atemp) and a `power` element of another namespace.
inline QByteArray makeGpx(int count, bool extensions = true)
{
    QByteArray out;
    out.reserve(count * 420 + 600);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"Generated\" xmlns=\"http://www.topografix.com/GPX/1/1\""
           " xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\""
           " xmlns:pwr=\"http://www.example.com/xmlschemas/PowerExtension/v1\">\n"
           " <metadata><time>2024-05-01T07:30:00Z</time></metadata>\n"
           " <trk><name>Generated ride</name><type>cycling</type><trkseg>\n";
    char line[512];
    for (int i = 0; i < count; ++i) {
        const double lat = 51.5 + 0.0001 * i;
        const double lon = -0.12 + 0.00005 * std::sin(i / 60.0);
        const int h = (i / 3600) + 7, m = (i / 60) % 60 + 30, s = i % 60;
        const int hour = h + m / 60, minute = m % 60;
        int n = std::snprintf(line, sizeof line,
                              "  <trkpt lat=\"%.7f\" lon=\"%.7f\">\n   <ele>%.1f</ele>\n"
                              "   <time>2024-05-%02dT%02d:%02d:%02dZ</time>\n",
                              lat, lon, 40 + 10 * std::sin(i / 300.0), 1 + hour / 24, hour % 24, minute, s);
        out.append(line, n);
        if (extensions) {
            n = std::snprintf(line, sizeof line,
                              "   <extensions>\n    <pwr:power>%d</pwr:power>\n"
                              "    <gpxtpx:TrackPointExtension>\n"
                              "     <gpxtpx:atemp>%.1f</gpxtpx:atemp>\n"
                              "     <gpxtpx:hr>%d</gpxtpx:hr>\n     <gpxtpx:cad>%d</gpxtpx:cad>\n"
                              "    </gpxtpx:TrackPointExtension>\n   </extensions>\n",
                              150 + (i * 37) % 200, 18 + (i % 50) / 10.0, 120 + i % 50, 80 + i % 20);
            out.append(line, n);
        }
        out += "  </trkpt>\n";
    }
    out += " </trkseg></trk>\n</gpx>\n";
    return out;
}

// FIT base types used by the builder.
enum FitType : std::uint8_t {
    FitEnum = 0x00,
    FitSint8 = 0x01,
    FitUint8 = 0x02,
    FitSint16 = 0x83,
    FitUint16 = 0x84,
    FitSint32 = 0x85,
    FitUint32 = 0x86,
    FitByte = 0x0D,
    FitUint8z = 0x0A,
};

struct FitField
{
    std::uint8_t number;
    std::uint8_t size;
    std::uint8_t type;
};

// Writes a FIT file message by message. Values are written in the byte order of the definition
// of their local type, each truncated to its field's size.
class FitBuilder
{
public:
    void define(int local, std::uint16_t global, const std::vector<FitField> &fields, bool bigEndian = false,
                const std::vector<FitField> &developerFields = {})
    {
        m_data += static_cast<char>(0x40 | (developerFields.empty() ? 0 : 0x20) | (local & 0x0F));
        m_data += '\0';
        m_data += static_cast<char>(bigEndian ? 1 : 0);
        putInt(global, 2, bigEndian);
        m_data += static_cast<char>(fields.size());
        for (const FitField &f : fields) {
            m_data += static_cast<char>(f.number);
            m_data += static_cast<char>(f.size);
            m_data += static_cast<char>(f.type);
        }
        if (!developerFields.empty()) {
            m_data += static_cast<char>(developerFields.size());
            for (const FitField &f : developerFields) {
                m_data += static_cast<char>(f.number);
                m_data += static_cast<char>(f.size);
                m_data += static_cast<char>(f.type); // developer data index
            }
        }
        m_defs[local & 0x0F] = {fields, developerFields, bigEndian};
    }

    // A data message; `values` covers the fields and then the developer fields, in order.
    void data(int local, const std::vector<std::int64_t> &values) { message(static_cast<char>(local & 0x0F), local, values); }

    // A data message with a compressed timestamp header (local types 0–3, offset 0–31).
    void compressed(int local, int timeOffset, const std::vector<std::int64_t> &values)
    {
        message(static_cast<char>(0x80 | ((local & 0x03) << 5) | (timeOffset & 0x1F)), local, values);
    }

    void raw(const QByteArray &bytes) { m_data += bytes; }

    // The whole file: header (12 or 14 bytes, CRC-protected when 14), data, file CRC. headerCrc
    // other than -1 is written as the header's CRC instead of the right one.
    QByteArray file(int headerSize = 14, bool correctCrc = true, int headerCrc = -1) const
    {
        QByteArray out;
        out += static_cast<char>(headerSize);
        out += static_cast<char>(0x20); // protocol 2.0
        out += static_cast<char>(0x08);
        out += static_cast<char>(0x08); // profile 2056
        const auto size = static_cast<std::uint32_t>(m_data.size());
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((size >> (8 * i)) & 0xFF);
        out += ".FIT";
        if (headerSize >= 14) {
            const quint16 crc = headerCrc >= 0 ? quint16(headerCrc)
                                               : fitCrc(reinterpret_cast<const unsigned char *>(out.constData()), 12);
            out += static_cast<char>(crc & 0xFF);
            out += static_cast<char>(crc >> 8);
        }
        out += m_data;
        quint16 crc = fitCrc(reinterpret_cast<const unsigned char *>(out.constData()), static_cast<std::size_t>(out.size()));
        if (!correctCrc)
            crc ^= 0x5A5A;
        out += static_cast<char>(crc & 0xFF);
        out += static_cast<char>(crc >> 8);
        return out;
    }

private:
    struct Def
    {
        std::vector<FitField> fields;
        std::vector<FitField> developerFields;
        bool bigEndian = false;
    };

    void putInt(std::uint64_t v, int size, bool bigEndian)
    {
        for (int i = 0; i < size; ++i) {
            const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
            m_data += static_cast<char>(shift < 64 ? (v >> shift) & 0xFF : 0);
        }
    }

    void message(char header, int local, const std::vector<std::int64_t> &values)
    {
        m_data += header;
        const Def &def = m_defs[local & 0x0F];
        std::size_t i = 0;
        for (const FitField &f : def.fields)
            putInt(static_cast<std::uint64_t>(i < values.size() ? values[i++] : -1), f.size, def.bigEndian);
        for (const FitField &f : def.developerFields)
            putInt(static_cast<std::uint64_t>(i < values.size() ? values[i++] : -1), f.size, def.bigEndian);
    }

    QByteArray m_data;
    Def m_defs[16];
};

// FIT seconds of a Unix time.
inline std::int64_t fitTime(double unixSeconds)
{
    return static_cast<std::int64_t>(unixSeconds - FIT_EPOCH_UNIX);
}

inline std::int64_t semicircles(double degrees)
{
    return static_cast<std::int64_t>(std::llround(degrees * 2147483648.0 / 180.0));
}

// The FIT twin of makeGpx(count): one record a second with position, enhanced altitude, heart rate,
// cadence, distance, speed, power and temperature.
inline QByteArray makeFit(int count)
{
    FitBuilder fit;
    fit.define(0, 0, {{0, 1, FitEnum}, {4, 4, FitUint32}}); // file_id: type, time_created
    fit.data(0, {4, fitTime(GENERATED_START_UTC)});
    fit.define(1, 20,
               {{253, 4, FitUint32}, {0, 4, FitSint32}, {1, 4, FitSint32}, {78, 4, FitUint32}, {3, 1, FitUint8},
                {4, 1, FitUint8}, {5, 4, FitUint32}, {6, 2, FitUint16}, {7, 2, FitUint16}, {13, 1, FitSint8}});
    for (int i = 0; i < count; ++i) {
        fit.data(1, {fitTime(GENERATED_START_UTC) + i, semicircles(51.5 + 0.0001 * i), semicircles(-0.12),
                     static_cast<std::int64_t>((40 + 500) * 5), 120 + i % 50, 80 + i % 20,
                     static_cast<std::int64_t>(i * 1112), 11120, 150 + (i * 37) % 200, 18});
    }
    return fit.file();
}

} // namespace gf::testing
