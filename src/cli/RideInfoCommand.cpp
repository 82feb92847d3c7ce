// `gearframe-cli ride-info FILE`: loads a ride file as the workspace does and prints what it made
// of it as one JSON object on standard output.

#include "cli/Commands.h"
#include "telemetry/PeakSearch.h"
#include "telemetry/RideLoader.h"
#include "telemetry/RideStats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace gf::cli {

namespace {

// Copies RideStats field by field; the has* flags tell which channels the ride carries, and the
// maxima and elevations are passed on unchanged.
QJsonObject statsJson(const RideStats &s)
{
    return QJsonObject{
        {"hasSpeed", s.hasSpeed},
        {"hasHeartRate", s.hasHeartRate},
        {"hasPower", s.hasPower},
        {"hasCadence", s.hasCadence},
        {"hasElevation", s.hasElevation},
        {"maxSpeed", s.maxSpeed},
        {"maxHR", s.maxHR},
        {"maxPower", s.maxPower},
        {"maxCadence", s.maxCadence},
        {"maxElevation", s.maxElevation},
        {"minElevation", s.minElevation},
        {"totalDuration", s.totalDuration},
    };
}

// A peak value of zero or below is reported as null, so a ride without that channel yields null
// rather than a zero peak; otherwise the timestamp is read from the sample at the peak's index.
QJsonValue peakJson(const Ride &ride, PeakMetric metric)
{
    const Peak peak = findPeak(ride, metric);
    if (peak.value <= 0)
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{{"value", peak.value}, {"timestamp", ride[peak.index].timestamp}};
}

QJsonArray momentsJson(const Ride &ride, PeakMetric metric)
{
    QJsonArray list;
    // The third argument is the literal "metric"; each moment found becomes one object, in the
    // order findPeakMoments returns them.
    for (const PeakMoment &m : findPeakMoments(ride, metric, QStringLiteral("metric"))) {
        list.append(QJsonObject{
            {"value", m.value},
            {"displayValue", m.displayValue},
            {"unit", m.unit},
            {"telemetryTime", m.telemetryTime},
            {"timeStr", m.timeStr},
            {"speedAtPeak", m.speedAtPeak},
            {"hrAtPeak", m.hrAtPeak},
            {"powerAtPeak", m.powerAtPeak},
        });
    }
    return list;
}

} // namespace

int runRideInfo(const QStringList &args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: gearframe-cli ride-info FILE\n");
        return 2;
    }
    // Loads with only the path, whereas sync also passes the first clip's length; a load failure
    // exits with 2, like a usage error.
    const Result<RideLoad> loaded = loadRideFile(args.first());
    if (!loaded) {
        std::fprintf(stderr, "gearframe-cli ride-info: %s\n", qUtf8Printable(loaded.error()));
        return 2;
    }
    const RideLoad &load = *loaded;
    // rideStartUtc is null when the loader found no start time; points is the number of ride
    // samples.
    const QJsonObject out{
        {"name", load.name},
        {"sampleData", load.sampleData},
        {"points", static_cast<qint64>(load.ride.size())},
        {"rideStartUtc", load.rideStartUtc ? QJsonValue(*load.rideStartUtc) : QJsonValue(QJsonValue::Null)},
        {"stats", statsJson(computeRideStats(load.ride))},
        {"peaks", QJsonObject{{"power", peakJson(load.ride, PeakMetric::Power)},
                              {"speed", peakJson(load.ride, PeakMetric::Speed)}}},
        {"powerMoments", momentsJson(load.ride, PeakMetric::Power)},
        {"speedMoments", momentsJson(load.ride, PeakMetric::Speed)},
    };
    // The compact JSON is written by exact byte count and then followed by a newline, so it is one
    // line.
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace gf::cli
