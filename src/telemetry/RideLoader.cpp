/*
 * Turns a ride file on disk, or its bytes, into a RideLoad that is ready to apply. loadRideFile
 * checks the name's extension, then that the path is an existing file, then opens it, checks its
 * size and reads it whole. loadRideData hands the bytes to the GPX, TCX or FIT reader that the
 * kind names. finish then wraps the points and start time, putting sample telemetry in place of a
 * ride with no points, and logs the start time, size and peaks.
 */
#include "telemetry/RideLoader.h"

#include "telemetry/FitReader.h"
#include "telemetry/GpxReader.h"
#include "telemetry/PeakSearch.h"
#include "telemetry/RideLimits.h"
#include "telemetry/SampleTelemetry.h"
#include "telemetry/TcxReader.h"
#include "telemetry/TelemetryLog.h"
#include "telemetry/Units.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace gf {

namespace {

// NaN, infinite, zero and negative lengths all fall back to SAMPLE_RIDE_SECONDS, so sample data
// always has a positive length: 0 gives 3600, while 125.5 stays 125.5.
double sampleDuration(double videoDuration)
{
    return std::isfinite(videoDuration) && videoDuration > 0 ? videoDuration : SAMPLE_RIDE_SECONDS;
}

// A number as the log has always printed it: whole numbers without a fraction, others in their
// shortest exact form.
QString plainNumber(double v)
{
    // The 1e15 bound keeps the value well inside qint64 before the cast; 1714548600.0 prints as
    // "1714548600" and 1714548600.25 as "1714548600.25".
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

void logStartTime(const std::optional<double> &start)
{
    if (!start) {
        qCInfo(lcGearframe, "GPX absolute start time (UTC): null = null");
        return;
    }
    // Seconds become whole milliseconds, rounded half up: 1714548600.2506 gives 1714548600250.6,
    // plus 0.5 and floored, 1714548600251.
    const auto ms = static_cast<qint64>(std::floor(*start * 1000.0 + 0.5));
    const QString iso = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
    qCInfo(lcGearframe, "GPX absolute start time (UTC): %s = %s", qUtf8Printable(plainNumber(*start)),
           qUtf8Printable(iso));
}

void logRide(const Ride &ride)
{
    if (ride.empty())
        return;
    qCInfo(lcGearframe, "GPX loaded: %zu points, timeRange=[%s, %s]", ride.size(),
           qUtf8Printable(formatFixed(ride.front().timestamp, 0)), qUtf8Printable(formatFixed(ride.back().timestamp, 0)));
    const Peak power = findPeak(ride, PeakMetric::Power);
    const Peak speed = findPeak(ride, PeakMetric::Speed);
    // The peak's index is used only when the peak value is positive; a ride whose power never
    // rises above 0 logs time 0.
    const double powerTime = power.value > 0 ? ride[power.index].timestamp : 0.0;
    const double speedTime = speed.value > 0 ? ride[speed.index].timestamp : 0.0;
    qCInfo(lcGearframe, "GPX max power: %sW at telemetry time %ss", qUtf8Printable(formatFixed(power.value, 0)),
           qUtf8Printable(formatFixed(powerTime, 0)));
    qCInfo(lcGearframe, "GPX max speed: %s km/h at telemetry time %ss", qUtf8Printable(formatFixed(speed.value, 1)),
           qUtf8Printable(formatFixed(speedTime, 0)));
}

// Every load path ends here. The start time is stored even when sample data replaces an empty
// ride, and setsRideStartUtc keeps its default of true, so the file's start time (possibly none)
// still replaces the workspace's.
RideLoad finish(Ride points, std::optional<double> start, const QString &fileName, double videoDuration)
{
    RideLoad load;
    load.rideStartUtc = start;
    logStartTime(start);
    if (points.empty()) {
        qCInfo(lcGearframe, "No data parsed, generating sample telemetry data");
        load.ride = generateSampleTelemetry(sampleDuration(videoDuration));
        load.name = fileName + QStringLiteral(" (sample data)");
        load.sampleData = true;
    } else {
        load.ride = std::move(points);
        load.name = fileName;
    }
    logRide(load.ride);
    return load;
}

} // namespace

// Only the text after the last dot counts: "a.tar.GPX" gives Gpx, while "ride" (no dot) and
// "ride." (empty extension) give none.
std::optional<RideFileKind> rideFileKind(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const QString extension = fileName.mid(dot + 1).toLower();
    if (extension == QLatin1String("gpx"))
        return RideFileKind::Gpx;
    if (extension == QLatin1String("tcx"))
        return RideFileKind::Tcx;
    if (extension == QLatin1String("fit"))
        return RideFileKind::Fit;
    return std::nullopt;
}

RideLoad loadRideData(QByteArray content, const QString &fileName, RideFileKind kind, double videoDuration)
{
    switch (kind) {
    case RideFileKind::Gpx: {
        GpxParseResult parsed = parseGpx(std::move(content));
        return finish(std::move(parsed.points), parsed.gpxStartTimeUTC, fileName, videoDuration);
    }
    case RideFileKind::Tcx: {
        TcxParseResult parsed = parseTcx(std::move(content));
        return finish(std::move(parsed.points), parsed.startTimeUtc, fileName, videoDuration);
    }
    case RideFileKind::Fit: {
        FitReadResult parsed = readFitFile(content);
        return finish(std::move(parsed.points), parsed.startTimeUtc, fileName, videoDuration);
    }
    }
    // Only a kind outside the three enumerators gets here; it becomes sample data, as a file with
    // no points does.
    return finish({}, std::nullopt, fileName, videoDuration);
}

Result<RideLoad> loadRideFile(const QString &path, double videoDuration)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const std::optional<RideFileKind> kind = rideFileKind(fileName);
    // The extension is checked first, so a name that is not a ride file fails with that message
    // even when the path does not exist.
    if (!kind)
        return Result<RideLoad>::failure(QStringLiteral("Not a ride file (GPX, TCX or FIT): %1").arg(fileName));
    if (!info.exists())
        return Result<RideLoad>::failure(QStringLiteral("Ride file not found: %1").arg(path));
    if (!info.isFile())
        return Result<RideLoad>::failure(QStringLiteral("Not a file: %1").arg(path));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<RideLoad>::failure(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // The size is checked after opening. A file that is too large is not an error: it yields
    // sample data named after the file, with no start time.
    if (file.size() > MAX_RIDE_FILE_BYTES) {
        qCWarning(lcGearframe, "Ride file too large to read: %lld bytes, the limit is %lld",
                  static_cast<long long>(file.size()), static_cast<long long>(MAX_RIDE_FILE_BYTES));
        return finish({}, std::nullopt, fileName, videoDuration);
    }
    QByteArray content = file.readAll();
    // A read error after readAll fails the whole load rather than parsing part of the content.
    if (file.error() != QFileDevice::NoError)
        return Result<RideLoad>::failure(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return loadRideData(std::move(content), fileName, *kind, videoDuration);
}

RideLoad loadSampleRide(double videoDuration)
{
    RideLoad load;
    load.ride = generateSampleTelemetry(sampleDuration(videoDuration));
    load.name = QStringLiteral("Sample Ride Data");
    // A sample ride carries no start time, so it must not clear the one the workspace already has.
    load.setsRideStartUtc = false;
    load.sampleData = true;
    return load;
}

} // namespace gf
