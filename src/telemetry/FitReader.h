#pragma once

#include "telemetry/TelemetryPoint.h"

#include <QByteArray>

#include <optional>

namespace gf {

// Seconds from the Unix epoch to the FIT epoch, 1989-12-31T00:00:00Z.
inline constexpr double FIT_EPOCH_UNIX = 631065600.0;

struct FitReadResult
{
    Ride points;
    // Seconds since the Unix epoch of the first record; none when the device's clock was not set
    // to real time (FIT timestamps below 0x10000000 count from the device's power-on).
    std::optional<double> startTimeUtc;
};

// Decodes the `record` messages (global number 20) of a FIT file, also of several FIT files
// chained in one: time, position, altitude (enhanced preferred), heart rate, cadence, distance,
// speed (enhanced preferred, or the compressed speed/distance field), power and temperature.
// Handles normal and compressed-timestamp headers, definitions of either byte order and skips
// developer fields. Invalid sentinels read as absent, and so does a heart rate of 0.
//
// Never trusts the file's own sizes: a truncated file or one whose definitions claim more bytes
// than there are keeps the records read before the fault. A bad header or file CRC is logged as a
// warning and the data still read. Bytes 8–11 that are not ".FIT" log "Not a valid FIT file,
// generating sample data" and give no points; a header size below 12 gives none silently.
// Distance and speed are completed as for every device file (RideKinematics.h). Any thread.
FitReadResult readFitFile(const QByteArray &bytes);

// The FIT protocol's CRC-16 over `size` bytes, continuing from `crc`.
quint16 fitCrc(const unsigned char *data, std::size_t size, quint16 crc = 0);

} // namespace gf
