#pragma once

#include "telemetry/TelemetryPoint.h"

namespace gf {

// Summary of a whole ride. Maxima start at 0, so values of 0 or below never raise them while a
// present 0 still sets the flag; minElevation is 0 when no point has an elevation.
struct RideStats
{
    bool hasSpeed = false;
    bool hasHeartRate = false;
    bool hasPower = false;
    bool hasCadence = false;
    bool hasElevation = false;
    double maxSpeed = 0.0;      // km/h
    double maxHR = 0.0;         // beats per minute
    double maxPower = 0.0;      // watts
    double maxCadence = 0.0;    // revolutions per minute
    double maxElevation = 0.0;  // metres
    double minElevation = 0.0;  // metres
    double totalDuration = 0.0; // seconds, last timestamp − first; 0 for an empty ride

    bool operator==(const RideStats &) const = default;
};

RideStats computeRideStats(const Ride &ride);

} // namespace gf
