#pragma once

#include "common/Result.h"
#include "telemetry/TelemetryPoint.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace gf {

enum class RideFileKind { Gpx, Tcx, Fit };

// The kind of ride file by its extension (the last dot-separated part, any case): gpx, tcx, fit.
// None for any other file, which the intake ignores.
std::optional<RideFileKind> rideFileKind(const QString &fileName);

// A ride ready to replace the workspace's: built whole here, applied in one step there.
struct RideLoad
{
    Ride ride;
    QString name;                      // as shown in the ride-data drop zone
    std::optional<double> rideStartUtc; // seconds since the Unix epoch of timestamp 0
    bool setsRideStartUtc = true;      // false: keep the workspace's rideStartUtc as it is
    bool sampleData = false;           // sample data stood in for a file that yielded no point
};

// Turns a file's content into a ride. GPX, TCX and FIT files set rideStartUtc from their first
// point's time, also to none. A file that yields no point becomes a sample ride of the loaded
// video's length (videoDuration in seconds; 3600 when it is 0 or unknown), named after the file
// with " (sample data)". Logs the ride's start time, size and peaks. Pure: no QObject, any thread,
// so the workspace can run it with QtConcurrent and apply the result on its own thread.
RideLoad loadRideData(QByteArray content, const QString &fileName, RideFileKind kind, double videoDuration = 0);

// Reads the file at `path` and loads it as above. Fails with a message for a file that cannot be
// read or is no ride file by its extension; a file over MAX_RIDE_FILE_BYTES is not read and
// becomes sample data.
Result<RideLoad> loadRideFile(const QString &path, double videoDuration = 0);

// The sample button: "Sample Ride Data" of the loaded video's length (3600 s when unknown); leaves
// rideStartUtc as it was.
RideLoad loadSampleRide(double videoDuration = 0);

} // namespace gf
