#pragma once

#include "telemetry/TelemetryPoint.h"
#include "telemetry/Units.h"

#include <QList>
#include <QString>

#include <cstddef>

namespace gf {

// The field a peak search looks at. An absent value counts as 0 and only values above 0 can
// become a peak; of equal maxima the earliest wins.
enum class PeakMetric { Power, Speed };

struct Peak
{
    double value = 0.0;     // watts or km/h; 0 when no point has a value above 0
    std::size_t index = 0;  // the point holding it; 0 when value is 0
};

struct WindowPeak
{
    double value = 0.0;      // 0 when the window holds no positive value
    double videoTime = -1.0; // seconds into the clip; −1 when value is 0
};

struct PeakMoment
{
    double value = 0.0;        // stored units: watts or km/h
    QString displayValue;      // power without decimals; speed as formatSpeed gives it
    QString unit;              // "W", "mph" or "km/h"
    double telemetryTime = 0;  // the point's timestamp (ride time)
    QString timeStr;           // formatElapsed(telemetryTime)
    double speedAtPeak = 0.0;  // display units (km/h, or mph for "imperial"); 0 when absent
    double hrAtPeak = 0.0;     // 0 when absent
    double powerAtPeak = 0.0;  // 0 when absent

    bool operator==(const PeakMoment &) const = default;
};

// The metric's value at a point, 0 when absent.
double peakValue(const TelemetryPoint &point, PeakMetric metric);

// The ride's highest value of the metric and where it is; 0 at index 0 when nothing is above 0
// (also for an empty ride).
Peak findPeak(const Ride &ride, PeakMetric metric);

// The highest value among points whose video time (timestamp − syncOffset) lies in
// [windowStart, windowEnd], both ends included.
WindowPeak findPeakInWindow(const Ride &ride, PeakMetric metric, double syncOffset, double windowStart,
                            double windowEnd);

// Up to five moments, best first, each at least 30 s (rounded to whole seconds) from every moment
// taken before it.
QList<PeakMoment> findPeakMoments(const Ride &ride, PeakMetric metric, const UnitSystem &units);

} // namespace gf
