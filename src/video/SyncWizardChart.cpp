/*
 * Builds the Sync Wizard's speed chart: speedChartPoints samples wizardSpeedAt at evenly spaced
 * times across rideLength, positionLineX puts the position line on the same time scale, and the
 * offset is formatted with a sign.
 */
#include "video/SyncWizardChart.h"

#include "telemetry/Units.h"

#include <QString>

#include <algorithm>

namespace gf {

double rideLength(const Ride &ride)
{
    if (ride.empty())
        return 0.0;
    return ride.back().timestamp - ride.front().timestamp;
}

double wizardSpeedAt(const Ride &ride, double t)
{
    // The search below needs a successor to exist, so a ride of one sample or none reads as 0.
    if (ride.size() < 2)
        return 0.0;
    // Timestamps never decrease, so the first sample whose successor is at t or later is found
    // by a binary search over the successors.
    const auto next = std::lower_bound(ride.begin() + 1, ride.end(), t,
                                       [](const TelemetryPoint &p, double time) { return p.timestamp < time; });
    if (next == ride.end())
        return 0.0;
    return std::prev(next)->speed.value_or(0.0);
}

QList<QPointF> speedChartPoints(const Ride &ride, const QSizeF &size)
{
    const double length = rideLength(ride);
    // Starting at 1 keeps the divisor positive when every speed is 0 or absent.
    double top = 1.0;
    for (const TelemetryPoint &p : ride)
        top = std::max(top, p.speed.value_or(0.0));
    QList<QPointF> points;
    points.reserve(SPEED_CHART_POINTS);
    const int last = SPEED_CHART_POINTS - 1;
    for (int k = 0; k <= last; ++k) {
        // For example, with a 400 s ride and last = 200, point 50 samples t = 100 and sits at a
        // quarter of the width.
        const double t = k * length / last;
        const double speed = wizardSpeedAt(ride, t);
        points.append(QPointF(size.width() * k / last, size.height() * (1.0 - speed / top)));
    }
    return points;
}

std::optional<double> positionLineX(const Ride &ride, double position, double width)
{
    const double length = rideLength(ride);
    // Covers an empty ride and one whose samples all share a timestamp, so the division below
    // never divides by 0.
    if (length <= 0.0)
        return std::nullopt;
    return position / length * width;
}

double wizardOffset(double videoMark, double gpxPosition)
{
    return gpxPosition - videoMark;
}

QString formatSignedSeconds(double seconds)
{
    const QString text = formatFixed(seconds, 1);
    // Zero also gets the "+", so 0 reads "+0.0s".
    return (seconds >= 0 ? QStringLiteral("+") : QString()) + text + QLatin1Char('s');
}

} // namespace gf
