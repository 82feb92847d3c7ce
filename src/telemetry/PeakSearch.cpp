/*
 * Finds the highest power or speed in a ride in three ways: over the whole ride, inside a video
 * time window, or as up to five well-spaced top moments with display text. Every search reads
 * points through peakValue, so an absent reading counts as 0 and only positive values can win.
 */
#include "telemetry/PeakSearch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gf {

namespace {

constexpr int MAX_MOMENTS = 5;
constexpr double MOMENT_SEPARATION = 30.0; // seconds

// Power is shown whole in watts, and speed goes through formatSpeed. Only speedAtPeak is converted
// to miles for "imperial"; `value` stays in stored units.
PeakMoment makeMoment(const TelemetryPoint &p, PeakMetric metric, const UnitSystem &units)
{
    const bool imperial = units == QLatin1String("imperial");
    PeakMoment m;
    m.value = peakValue(p, metric);
    if (metric == PeakMetric::Power) {
        m.displayValue = formatFixed(m.value, 0);
        m.unit = QStringLiteral("W");
    } else {
        const DisplayValue shown = formatSpeed(m.value, units);
        m.displayValue = shown.value;
        m.unit = shown.unit;
    }
    m.telemetryTime = p.timestamp;
    m.timeStr = formatElapsed(p.timestamp);
    const double speed = p.speed.value_or(0.0);
    m.speedAtPeak = imperial ? speed * MILES_PER_KM : speed;
    m.hrAtPeak = p.heartRate.value_or(0.0);
    m.powerAtPeak = p.power.value_or(0.0);
    return m;
}

} // namespace

double peakValue(const TelemetryPoint &point, PeakMetric metric)
{
    const std::optional<double> &v = metric == PeakMetric::Power ? point.power : point.speed;
    return v.value_or(0.0);
}

Peak findPeak(const Ride &ride, PeakMetric metric)
{
    Peak peak;
    for (std::size_t i = 0; i < ride.size(); ++i) {
        const double v = peakValue(ride[i], metric);
        // The strict comparison keeps the earliest of equal maxima and leaves index 0 when nothing
        // is above 0.
        if (v > peak.value) {
            peak.value = v;
            peak.index = i;
        }
    }
    return peak;
}

WindowPeak findPeakInWindow(const Ride &ride, PeakMetric metric, double syncOffset, double windowStart,
                            double windowEnd)
{
    WindowPeak peak;
    for (const TelemetryPoint &p : ride) {
        // The point is moved from ride time to video time: with syncOffset 12, a point at 40 s
        // lands 28 s into the clip.
        const double videoTime = p.timestamp - syncOffset;
        if (videoTime < windowStart || videoTime > windowEnd)
            continue;
        const double v = peakValue(p, metric);
        if (v > peak.value) {
            peak.value = v;
            peak.videoTime = videoTime;
        }
    }
    return peak;
}

QList<PeakMoment> findPeakMoments(const Ride &ride, PeakMetric metric, const UnitSystem &units)
{
    struct Candidate
    {
        double value;
        std::size_t index;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < ride.size(); ++i) {
        const double v = peakValue(ride[i], metric);
        // Zero and absent values never become candidates, so a ride without any gives an empty
        // list.
        if (v > 0)
            candidates.push_back({v, i});
    }
    // Stable: equal values keep ride order, so the earlier of two equal peaks is listed first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.value > b.value; });

    QList<PeakMoment> moments;
    std::vector<double> taken;
    for (const Candidate &c : candidates) {
        const std::size_t i = c.index;
        if (moments.size() == MAX_MOMENTS)
            break;
        // Spacing is measured on rounded seconds. Peaks at 10.4 s and 40.4 s round to 10 and 40,
        // which are exactly 30 apart, so both are kept.
        const double r = roundHalfUp(ride[i].timestamp);
        const bool tooClose = std::any_of(taken.begin(), taken.end(),
                                          [r](double t) { return std::fabs(t - r) < MOMENT_SEPARATION; });
        if (tooClose)
            continue;
        taken.push_back(r);
        moments.append(makeMoment(ride[i], metric, units));
    }
    return moments;
}

} // namespace gf
