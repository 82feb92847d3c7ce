/*
 * Computes the great-circle distance in metres between two positions given in decimal degrees,
 * using the haversine formula on a sphere of EARTH_RADIUS_METRES.
 */
#include "telemetry/GeoDistance.h"

#include <cmath>
#include <numbers>

namespace gf {

double haversineDistance(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double toRadians = std::numbers::pi / 180.0;
    const double phi1 = lat1 * toRadians;
    const double phi2 = lat2 * toRadians;
    const double dPhi = (lat2 - lat1) * toRadians;
    const double dLambda = (lon2 - lon1) * toRadians;
    const double sinPhi = std::sin(dPhi / 2);
    const double sinLambda = std::sin(dLambda / 2);
    // `a` is the squared half-chord on a unit sphere, and 2·atan2(√a, √(1−a)) is the central
    // angle; points 1° apart on the equator give π/180 rad, about 111195 m.
    const double a = sinPhi * sinPhi + std::cos(phi1) * std::cos(phi2) * sinLambda * sinLambda;
    return EARTH_RADIUS_METRES * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

} // namespace gf
