/*
 * Fuzz entry for the GPX reader: parses each input with parseGpx and aborts on any point with a
 * non-finite time, missing or NaN distance, or decreasing distance.
 */
#include "FuzzSetup.h"
#include "telemetry/GpxReader.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The static initialiser runs once per process and silences Qt messages before the first
    // parse.
    static const int quiet = gearframeFuzzQuiet();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const gf::GpxParseResult r = gf::parseGpx(bytes);
    // Whatever the input: finite times and a distance on every point, never decreasing.
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        const gf::TelemetryPoint &p = r.points[i];
        if (!std::isfinite(p.timestamp) || !p.distance || std::isnan(*p.distance))
            std::abort();
        if (i > 0 && *p.distance < *r.points[i - 1].distance)
            std::abort();
    }
    return 0;
}
