#include "telemetry/FitReader.h"

#include "telemetry/GeoDistance.h"
#include "telemetry/RideKinematics.h"
#include "telemetry/RideLimits.h"
#include "telemetry/TelemetryLog.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace gf {

namespace {

constexpr quint16 RECORD_MESSAGE = 20;
constexpr quint8 TIMESTAMP_FIELD = 253;
// Below this a FIT time counts seconds since the device powered on, not since the FIT epoch.
constexpr quint32 FIT_MIN_REAL_TIME = 0x10000000;

// Record fields read here.
enum RecordField : quint8 {
    PositionLat = 0,
    PositionLong = 1,
    Altitude = 2,
    HeartRate = 3,
    Cadence = 4,
    Distance = 5,
    Speed = 6,
    Power = 7,
    CompressedSpeedDistance = 8,
    Temperature = 13,
    EnhancedSpeed = 73,
    EnhancedAltitude = 78,
};

struct FieldDef
{
    quint8 number = 0;
    quint8 size = 0;
    quint8 baseType = 0;
};

struct Definition
{
    bool defined = false;
    bool bigEndian = false;
    quint16 globalNumber = 0;
    std::vector<FieldDef> fields;
    std::size_t developerBytes = 0;
    std::size_t totalBytes = 0; // of one data message, header excluded
};

struct BaseType
{
    quint8 size;
    bool isSigned;
    bool isFloat;
    bool zeroInvalid; // the "z" types, where 0 marks no value
};

// Indexed by the low five bits of the base type byte; types outside the table are read as bytes.
constexpr std::array<BaseType, 17> BASE_TYPES = {{
    {1, false, false, false}, // enum
    {1, true, false, false},  // sint8
    {1, false, false, false}, // uint8
    {2, true, false, false},  // sint16
    {2, false, false, false}, // uint16
    {4, true, false, false},  // sint32
    {4, false, false, false}, // uint32
    {1, false, false, false}, // string
    {4, false, true, false},  // float32
    {8, false, true, false},  // float64
    {1, false, false, true},  // uint8z
    {2, false, false, true},  // uint16z
    {4, false, false, true},  // uint32z
    {1, false, false, false}, // byte
    {8, true, false, false},  // sint64
    {8, false, false, false}, // uint64
    {8, false, false, true},  // uint64z
}};

quint64 readUnsigned(const unsigned char *p, std::size_t size, bool bigEndian)
{
    quint64 v = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t at = bigEndian ? i : size - 1 - i;
        v = (v << 8) | p[at];
    }
    return v;
}

// The first value of a numeric field, or none for the invalid sentinel or a field whose size does
// not fit its type (devices exist that write such fields; their bytes mean nothing reliable).
std::optional<double> readNumber(const unsigned char *p, const FieldDef &f, bool bigEndian)
{
    const quint8 index = f.baseType & 0x1F;
    if (index >= BASE_TYPES.size() || index == 7 || index == 13)
        return std::nullopt;
    const BaseType &type = BASE_TYPES[index];
    if (f.size < type.size || f.size % type.size != 0)
        return std::nullopt;
    const quint64 raw = readUnsigned(p, type.size, bigEndian);
    const unsigned bits = type.size * 8;
    const quint64 allOnes = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
    if (type.isFloat) {
        if (raw == allOnes)
            return std::nullopt;
        double v = 0;
        if (type.size == 4) {
            float fv = 0;
            const auto r32 = static_cast<quint32>(raw);
            std::memcpy(&fv, &r32, 4);
            v = fv;
        } else {
            std::memcpy(&v, &raw, 8);
        }
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (type.zeroInvalid && raw == 0)
        return std::nullopt;
    if (type.isSigned) {
        const quint64 maxPositive = allOnes >> 1;
        if (raw == maxPositive)
            return std::nullopt;
        const bool negative = (raw >> (bits - 1)) & 1;
        const auto value = negative ? static_cast<qint64>(raw | ~allOnes) : static_cast<qint64>(raw);
        return static_cast<double>(value);
    }
    if (raw == allOnes)
        return std::nullopt;
    return static_cast<double>(raw);
}

// A timestamp field's value as FIT seconds; none for a value no uint32 can hold (a device, or a
// damaged file, may declare the field with a signed or floating-point type).
std::optional<quint32> fitSeconds(double v)
{
    if (!(v >= 0 && v < 4294967295.0))
        return std::nullopt;
    return static_cast<quint32>(v);
}

// Decoding state that runs across the messages of a file and across chained files.
struct Decoder
{
    std::array<Definition, 16> definitions;
    std::optional<quint32> lastTimestamp;
    // The compressed speed/distance field carries 12 bits of distance (1/16 m) that roll over.
    quint64 accumulatedDistance = 0;
    quint32 lastDistanceRaw = 0;
    std::vector<std::optional<quint32>> times; // of each record in `points`, before rebasing
    Ride points;
    bool pointLimitReached = false;
    // Points before the last complete message and before the message being read.
    std::size_t pointsBeforeLastMessage = 0;
    std::size_t pointsBeforeThisMessage = 0;
};

enum class Fault { None, CutShort, Corrupt };

struct Stop
{
    Fault fault = Fault::None;
    QString what;
};

Stop cutShort(const QString &what)
{
    return {Fault::CutShort, what};
}

Stop corrupt(const QString &what)
{
    return {Fault::Corrupt, what};
}

void readRecord(Decoder &d, const Definition &def, const unsigned char *data, std::optional<quint32> compressedTime)
{
    TelemetryPoint p;
    std::optional<double> altitude, enhancedAltitude, speed, enhancedSpeed, compressedSpeed, distance,
        compressedDistance, lat, lon;
    std::optional<quint32> timestamp = compressedTime;
    bool measured = false;
    const unsigned char *field = data;
    for (const FieldDef &f : def.fields) {
        const unsigned char *at = field;
        field += f.size;
        if (f.number == CompressedSpeedDistance) {
            if (f.size < 3 || (at[0] == 0xFF && at[1] == 0xFF && at[2] == 0xFF))
                continue;
            compressedSpeed = (at[0] | ((at[1] & 0x0F) << 8)) / 100.0;
            const quint32 raw = (at[1] >> 4) | (quint32(at[2]) << 4);
            d.accumulatedDistance += (raw - d.lastDistanceRaw) & 0xFFF;
            d.lastDistanceRaw = raw;
            compressedDistance = static_cast<double>(d.accumulatedDistance) / 16.0;
            measured = true;
            continue;
        }
        const std::optional<double> v = readNumber(at, f, def.bigEndian);
        if (!v)
            continue;
        switch (f.number) {
        case TIMESTAMP_FIELD:
            if (const std::optional<quint32> t = fitSeconds(*v))
                timestamp = t;
            continue;
        case PositionLat: lat = *v * (180.0 / 2147483648.0); break;
        case PositionLong: lon = *v * (180.0 / 2147483648.0); break;
        case Altitude: altitude = *v / 5.0 - 500.0; break;
        case EnhancedAltitude: enhancedAltitude = *v / 5.0 - 500.0; break;
        case HeartRate:
            if (*v == 0)
                continue; // a strap that lost contact, not a measurement
            p.heartRate = *v;
            break;
        case Cadence: p.cadence = *v; break;
        case Distance: distance = *v / 100.0; break;
        case Speed: speed = *v / 1000.0; break;
        case EnhancedSpeed: enhancedSpeed = *v / 1000.0; break;
        case Power: p.power = *v; break;
        case Temperature: p.temperature = *v; break;
        default: continue;
        }
        measured = true;
    }
    if (timestamp)
        d.lastTimestamp = timestamp;
    else
        timestamp = d.lastTimestamp;
    // A record without a single measurement adds nothing to the ride but its size in memory.
    if (!measured)
        return;
    if (d.points.size() >= MAX_RIDE_POINTS) {
        d.pointLimitReached = true;
        return;
    }
    if (lat && lon && isOnGlobe(*lat, *lon)) {
        p.lat = lat;
        p.lon = lon;
    }
    p.elevation = enhancedAltitude ? enhancedAltitude : altitude;
    p.distance = distance ? distance : compressedDistance;
    const std::optional<double> mps = enhancedSpeed ? enhancedSpeed : speed ? speed : compressedSpeed;
    if (mps)
        p.speed = *mps * KMH_PER_MPS;
    d.times.push_back(timestamp);
    d.points.push_back(std::move(p));
}

// Reads the messages between `pos` and `end`; says what stopped it early, if anything.
Stop readMessages(Decoder &d, const unsigned char *bytes, std::size_t pos, std::size_t end)
{
    while (pos < end) {
        d.pointsBeforeLastMessage = d.pointsBeforeThisMessage;
        d.pointsBeforeThisMessage = d.points.size();
        const quint8 header = bytes[pos++];
        if (header & 0x80) {
            // Compressed timestamp header: five bits of time offset from the last full timestamp.
            const int local = (header >> 5) & 0x03;
            const Definition &def = d.definitions[local];
            if (!def.defined)
                return corrupt(QStringLiteral("data message for undefined local type %1 at byte %2").arg(local).arg(pos - 1));
            if (end - pos < def.totalBytes)
                return cutShort(QStringLiteral("message cut short at byte %1").arg(pos - 1));
            std::optional<quint32> time;
            if (d.lastTimestamp) {
                const quint32 offset = header & 0x1F;
                quint32 t = (*d.lastTimestamp & ~quint32(0x1F)) + offset;
                if (offset < (*d.lastTimestamp & 0x1F))
                    t += 0x20;
                time = t;
                d.lastTimestamp = t;
            }
            if (def.globalNumber == RECORD_MESSAGE)
                readRecord(d, def, bytes + pos, time);
            pos += def.totalBytes;
            continue;
        }
        const int local = header & 0x0F;
        if (header & 0x40) {
            // Definition message: reserved, architecture, global number, fields [, developer fields].
            if (end - pos < 5)
                return cutShort(QStringLiteral("definition cut short at byte %1").arg(pos - 1));
            Definition def;
            def.defined = true;
            def.bigEndian = bytes[pos + 1] == 1;
            def.globalNumber = static_cast<quint16>(readUnsigned(bytes + pos + 2, 2, def.bigEndian));
            const std::size_t count = bytes[pos + 4];
            pos += 5;
            if (end - pos < count * 3)
                return cutShort(QStringLiteral("definition cut short at byte %1").arg(pos));
            def.fields.reserve(count);
            for (std::size_t i = 0; i < count; ++i, pos += 3) {
                def.fields.push_back({bytes[pos], bytes[pos + 1], bytes[pos + 2]});
                def.totalBytes += bytes[pos + 1];
            }
            if (header & 0x20) {
                if (end - pos < 1)
                    return cutShort(QStringLiteral("definition cut short at byte %1").arg(pos));
                const std::size_t devCount = bytes[pos++];
                if (end - pos < devCount * 3)
                    return cutShort(QStringLiteral("definition cut short at byte %1").arg(pos));
                for (std::size_t i = 0; i < devCount; ++i, pos += 3)
                    def.developerBytes += bytes[pos + 1];
                def.totalBytes += def.developerBytes;
            }
            d.definitions[local] = std::move(def);
            continue;
        }
        const Definition &def = d.definitions[local];
        if (!def.defined)
            return corrupt(QStringLiteral("data message for undefined local type %1 at byte %2").arg(local).arg(pos - 1));
        if (end - pos < def.totalBytes)
            return cutShort(QStringLiteral("message cut short at byte %1").arg(pos - 1));
        if (def.globalNumber == RECORD_MESSAGE) {
            readRecord(d, def, bytes + pos, std::nullopt);
        } else {
            // Other messages still move the clock that compressed timestamps count from.
            const unsigned char *field = bytes + pos;
            for (const FieldDef &f : def.fields) {
                if (f.number == TIMESTAMP_FIELD) {
                    if (const std::optional<double> v = readNumber(field, f, def.bigEndian)) {
                        if (const std::optional<quint32> t = fitSeconds(*v))
                            d.lastTimestamp = t;
                    }
                }
                field += f.size;
            }
        }
        pos += def.totalBytes;
    }
    return {};
}

} // namespace

quint16 fitCrc(const unsigned char *data, std::size_t size, quint16 crc)
{
    static constexpr quint16 table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                          0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
    for (std::size_t i = 0; i < size; ++i) {
        const quint8 byte = data[i];
        quint16 tmp = table[crc & 0xF];
        crc = (crc >> 4) & 0x0FFF;
        crc = crc ^ tmp ^ table[byte & 0xF];
        tmp = table[crc & 0xF];
        crc = (crc >> 4) & 0x0FFF;
        crc = crc ^ tmp ^ table[(byte >> 4) & 0xF];
    }
    return crc;
}

FitReadResult readFitFile(const QByteArray &content)
{
    FitReadResult result;
    const auto *bytes = reinterpret_cast<const unsigned char *>(content.constData());
    const auto size = static_cast<std::size_t>(content.size());

    if (size >= 1 && bytes[0] < 12)
        return result;
    if (size < 12) {
        qCWarning(lcGearframe, "FIT parsing error: the file is only %zu bytes, too short for a FIT header", size);
        return result;
    }
    if (std::memcmp(bytes + 8, ".FIT", 4) != 0) {
        qCWarning(lcGearframe, "Not a valid FIT file, generating sample data");
        return result;
    }
    qCInfo(lcGearframe, "FIT file detected: header=%d, data=%u bytes", bytes[0],
           static_cast<unsigned>(readUnsigned(bytes + 4, 4, false)));

    Decoder d;
    std::size_t pos = 0;
    bool stoppedEarly = false;
    // A FIT file may be several FIT files one after the other, each with its own header and CRC.
    while (size - pos >= 12 && bytes[pos] >= 12 && std::memcmp(bytes + pos + 8, ".FIT", 4) == 0) {
        const std::size_t headerSize = bytes[pos];
        const std::size_t dataSize = readUnsigned(bytes + pos + 4, 4, false);
        if (size - pos < headerSize) {
            qCWarning(lcGearframe, "FIT file ends inside its header");
            break;
        }
        if (headerSize >= 14) {
            const auto stored = static_cast<quint16>(readUnsigned(bytes + pos + 12, 2, false));
            if (stored != 0 && stored != fitCrc(bytes + pos, 12))
                qCWarning(lcGearframe, "FIT header CRC does not match; reading the data anyway");
        }
        const std::size_t dataStart = pos + headerSize;
        std::size_t dataEnd = dataStart + dataSize;
        const bool complete = dataSize <= size - dataStart && size - dataStart - dataSize >= 2;
        if (!complete) {
            qCWarning(lcGearframe, "FIT file is cut short: %zu data bytes announced, %zu present", dataSize,
                      size - dataStart);
            dataEnd = size;
        } else {
            const auto stored = static_cast<quint16>(readUnsigned(bytes + dataEnd, 2, false));
            if (stored != fitCrc(bytes + pos, dataEnd - pos))
                qCWarning(lcGearframe, "FIT file CRC does not match; reading the data anyway");
        }

        d.definitions = {};
        const Stop stop = readMessages(d, bytes, dataStart, dataEnd);
        if (stop.fault == Fault::Corrupt && d.points.size() > d.pointsBeforeLastMessage) {
            // Damage rarely starts exactly at a message boundary: the record just before an
            // undecodable message is likely garbage already (a timestamp decades off, say).
            d.points.pop_back();
            d.times.pop_back();
        }
        if (stop.fault != Fault::None) {
            qCWarning(lcGearframe, "FIT data stops early (%s); keeping the records before it",
                      qUtf8Printable(stop.what));
        }
        if (!complete || stop.fault != Fault::None) {
            stoppedEarly = true;
            break;
        }
        pos = dataEnd + 2;
    }
    if (d.pointLimitReached)
        qCWarning(lcGearframe, "FIT file holds more than %zu records; reading the first %zu", MAX_RIDE_POINTS,
                  MAX_RIDE_POINTS);
    if (!stoppedEarly && pos < size)
        qCInfo(lcGearframe, "FIT file has %zu bytes after its last complete FIT data; ignored", size - pos);

    // Times relative to the first timed record; a record before any timestamp takes its index.
    Ride &ride = result.points;
    ride = std::move(d.points);
    std::optional<quint32> first;
    for (std::size_t i = 0; i < ride.size(); ++i) {
        const std::optional<quint32> time = d.times[i];
        if (time && !first) {
            first = time;
            if (*time >= FIT_MIN_REAL_TIME)
                result.startTimeUtc = FIT_EPOCH_UNIX + *time;
        }
        ride[i].timestamp = time ? static_cast<double>(*time) - static_cast<double>(*first) : static_cast<double>(i);
    }
    completeDeviceRide(ride);
    return result;
}

} // namespace gf
