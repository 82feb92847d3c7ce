#pragma once

// Small helpers shared by the overlay tests: a reproducible ride and pixel probes.

#include "telemetry/TelemetryPoint.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <numbers>

namespace gf::test {

// An hour at one sample a second on a wobbly loop near 47° N, with every measurement present.
inline Ride loopRide(int samples = 3600)
{
    Ride ride;
    ride.reserve(std::size_t(samples));
    double distance = 0;
    for (int i = 0; i < samples; ++i) {
        const double u = double(i) / samples * 2 * std::numbers::pi;
        TelemetryPoint p;
        p.timestamp = i;
        p.lat = 47.0 + 0.03 * std::sin(u) + 0.004 * std::sin(5 * u);
        p.lon = 8.0 + 0.05 * std::cos(u) - 0.05 + 0.006 * std::cos(3 * u);
        p.speed = 28 + 9 * std::sin(3 * u);
        p.power = 210 + 90 * std::sin(7 * u);
        p.heartRate = 140 + 20 * std::sin(2 * u);
        p.cadence = 88 + 6 * std::sin(11 * u);
        p.elevation = 420 + 60 * std::sin(u) + 5 * std::sin(13 * u);
        distance += *p.speed / 3.6;
        p.distance = distance;
        ride.push_back(p);
    }
    return ride;
}

// One sample with every measurement the tiles show.
inline TelemetryPoint fullSample()
{
    TelemetryPoint p;
    p.speed = 32.4;
    p.power = 245.2;
    p.heartRate = 151.5;
    p.cadence = 90.4;
    p.elevation = 512.3;
    p.distance = 18250;
    return p;
}

// The straight (not premultiplied) colour of one pixel.
inline QColor pixelAt(const QImage &image, int x, int y)
{
    return QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
}

inline int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// True when the colour is within `tolerance` of `expected` in each of red, green and blue.
inline bool sameRgb(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace gf::test
