/*
 * Reads TCX Trackpoints into a ride. collect gathers the first element of each field inside one
 * trackpoint without descending into nested trackpoints. parseTcx then turns each trackpoint into
 * a Read, leaving out points whose time or position cannot be read. When any kept point has a time
 * from the file, it also drops the untimed points. Finally it rebases all times to the first kept
 * point, takes the start time from it, and hands the ride to completeDeviceRide to fill in
 * distance and speed.
 */
#include "telemetry/TcxReader.h"

#include "telemetry/GeoDistance.h"
#include "telemetry/RideKinematics.h"
#include "telemetry/RideText.h"
#include "telemetry/TelemetryLog.h"
#include "telemetry/XmlTree.h"

#include <vector>

namespace gf {

namespace {

using pugi::xml_node;

// A missing element gives none without its text being read; wholeOf below does the same.
std::optional<double> decimalOf(const xml_node &e)
{
    return e ? parseLeadingDecimal(xml::text(e)) : std::nullopt;
}

std::optional<double> wholeOf(const xml_node &e)
{
    return e ? parseLeadingInteger(xml::text(e)) : std::nullopt;
}

// The first matching descendant of one trackpoint for each field; a null node where the field is
// absent.
struct Elements
{
    xml_node time, lat, lon, altitude, distance, heartRate, cadence, speed, watts;
};

Elements collect(const xml_node &trackpoint)
{
    Elements found;
    // The first element in document order wins, and later duplicates are ignored.
    auto keepFirst = [](xml_node &slot, const xml_node &e) {
        if (!slot)
            slot = e;
    };
    // A Trackpoint nested in another is a point of its own: not walked into, which also keeps a
    // file of nested points from costing quadratic time.
    xml::walkElements(
        trackpoint,
        [&](const xml_node &e) {
            const std::string_view name = xml::localName(e);
            if (name == "Trackpoint")
                return false;
            if (name == "Time")
                keepFirst(found.time, e);
            else if (name == "LatitudeDegrees")
                keepFirst(found.lat, e);
            else if (name == "LongitudeDegrees")
                keepFirst(found.lon, e);
            else if (name == "AltitudeMeters")
                keepFirst(found.altitude, e);
            else if (name == "DistanceMeters")
                keepFirst(found.distance, e);
            else if (name == "Value" && xml::localName(e.parent()) == "HeartRateBpm")
                keepFirst(found.heartRate, e);
            else if (name == "Cadence")
                keepFirst(found.cadence, e);
            else if (name == "Speed")
                keepFirst(found.speed, e);
            else if (name == "Watts")
                keepFirst(found.watts, e);
            return true;
        },
        [](const xml_node &) {});
    return found;
}

} // namespace

TcxParseResult parseTcx(QByteArray text)
{
    TcxParseResult result;
    const std::unique_ptr<xml::Document> xml = xml::load(std::move(text));
    const std::vector<xml_node> trackpoints = xml::recordElements(*xml, "Trackpoint", "TCX");

    struct Read
    {
        TelemetryPoint point;
        double time = 0;
        bool timeFromFile = false;
    };
    std::vector<Read> reads;
    reads.reserve(trackpoints.size());
    std::size_t leftOut = 0;
    bool anyTimed = false;
    for (std::size_t i = 0; i < trackpoints.size(); ++i) {
        const Elements e = collect(trackpoints[i]);
        Read read;
        TelemetryPoint &p = read.point;

        const std::string_view timeText = e.time ? xml::text(e.time) : std::string_view();
        // An untimed point's time is its index among all trackpoints, counting the ones left out,
        // so the third trackpoint gets 2.
        std::optional<double> time = static_cast<double>(i);
        // An empty Time counts as absent. A non-empty Time that does not parse leaves time empty,
        // and the point is left out.
        if (!timeText.empty()) {
            time = parseIsoDateTime(timeText);
            read.timeFromFile = true;
        }
        const std::optional<double> lat = decimalOf(e.lat);
        const std::optional<double> lon = decimalOf(e.lon);
        // The point is left out when a latitude or longitude is present but unreadable, or when
        // both are read but off the globe. A point with only one of them simply has no position.
        const bool badPosition = (e.lat && !lat) || (e.lon && !lon) || (lat && lon && !isOnGlobe(*lat, *lon));
        if (!time || badPosition) {
            ++leftOut;
            continue;
        }
        read.time = *time;
        anyTimed = anyTimed || read.timeFromFile;
        if (lat && lon) {
            p.lat = lat;
            p.lon = lon;
        }
        p.elevation = decimalOf(e.altitude);
        p.distance = decimalOf(e.distance);
        p.heartRate = wholeOf(e.heartRate);
        // A heart rate of 0 means no reading.
        if (p.heartRate == 0.0)
            p.heartRate.reset();
        p.cadence = wholeOf(e.cadence);
        p.power = wholeOf(e.watts);
        // m/s to km/h: 8.5 gives 30.6.
        if (const std::optional<double> mps = decimalOf(e.speed))
            p.speed = *mps * KMH_PER_MPS;
        reads.push_back(std::move(read));
    }
    if (leftOut)
        qCWarning(lcGearframe, "TCX track points left out for an unreadable time or position: %zu", leftOut);
    // Only when at least one kept point has a file time are untimed points dropped; a file with no
    // times keeps its index times.
    if (anyTimed) {
        // As in GPX files: untimed points cannot share a time line with timed ones.
        const auto untimed = std::erase_if(reads, [](const Read &r) { return !r.timeFromFile; });
        if (untimed)
            qCWarning(
                lcGearframe, "TCX track points without a time left out beside timed ones: %zu", untimed);
    }

    Ride &ride = result.points;
    ride.reserve(reads.size());
    for (Read &read : reads) {
        // After the erase above, the first point has a file time exactly when any point does, so a
        // ride with no file times leaves startTimeUtc empty.
        if (ride.empty() && read.timeFromFile)
            result.startTimeUtc = read.time;
        // Times are rebased to the first kept point: file times 1000.0 and 1001.5 become 0 and
        // 1.5.
        read.point.timestamp = read.time - reads.front().time;
        ride.push_back(std::move(read.point));
    }
    // Runs after rebasing, so the derived speeds use the final timestamps.
    completeDeviceRide(ride);
    return result;
}

} // namespace gf
