#pragma once

namespace gf {

inline constexpr double EARTH_RADIUS_METRES = 6371000.0;

// Great-circle distance in metres between two positions in decimal degrees (haversine formula on
// a sphere of EARTH_RADIUS_METRES).
double haversineDistance(double lat1, double lon1, double lat2, double lon2);

} // namespace gf
