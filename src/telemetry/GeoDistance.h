#pragma once

namespace gf {

inline constexpr double EARTH_RADIUS_METRES = 6371000.0;

// True for a latitude within ±90° and a longitude within ±180°: a position on the globe.
inline bool isOnGlobe(double lat, double lon)
{
    return lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0;
}

// Great-circle distance in metres between two positions in decimal degrees (haversine formula on
// a sphere of EARTH_RADIUS_METRES).
double haversineDistance(double lat1, double lon1, double lat2, double lon2);

} // namespace gf
