#include "telemetry/GpxReader.h"

#include "telemetry/GeoDistance.h"
#include "telemetry/RideKinematics.h"
#include "telemetry/RideText.h"
#include "telemetry/TelemetryLog.h"
#include "telemetry/XmlTree.h"

#include <cmath>
#include <vector>

namespace gf {

namespace {

using pugi::xml_node;

// A whole-number reading (heart rate, cadence, power): 0 or no number at all is no reading.
std::optional<double> wholeReading(const xml_node &element)
{
    if (!element)
        return std::nullopt;
    const std::optional<double> v = parseLeadingInteger(xml::text(element));
    if (!v || *v == 0)
        return std::nullopt;
    return v;
}

std::optional<double> decimalReading(const xml_node &element)
{
    if (!element)
        return std::nullopt;
    const std::optional<double> v = parseLeadingDecimal(xml::text(element));
    if (!v || *v == 0)
        return std::nullopt;
    return v;
}

// Heart rate and cadence: a Garmin TrackPointExtension value beats one found earlier in the same
// extensions block; with neither, any such element of the point serves.
std::optional<double> extensionReading(const xml_node &trkpt, const xml_node &extensions, std::string_view name)
{
    std::optional<double> value;
    if (extensions) {
        value = wholeReading(xml::firstDescendant(extensions, name));
        if (const xml_node tpe = xml::firstDescendant(extensions, "TrackPointExtension")) {
            if (const xml_node inTpe = xml::firstDescendant(tpe, name))
                value = wholeReading(inTpe);
        }
    }
    if (!value)
        value = wholeReading(xml::firstDescendant(trkpt, name));
    return value;
}

// Power and temperature: the first such element inside extensions, else anywhere in the point.
template <typename Read>
std::optional<double> firstReading(const xml_node &trkpt, const xml_node &extensions, std::string_view name,
                                   Read read)
{
    std::optional<double> value;
    if (extensions)
        value = read(xml::firstDescendant(extensions, name));
    if (!value)
        value = read(xml::firstDescendant(trkpt, name));
    return value;
}

struct PointRead
{
    TelemetryPoint point;
    double time = 0;           // seconds since the epoch, or the point's index for a file without times
    bool timeFromFile = false;
};

enum class Skip { None, Time, Position };

Skip readPoint(const xml_node &trkpt, std::size_t index, PointRead &out)
{
    TelemetryPoint &p = out.point;
    const pugi::xml_attribute latAttr = trkpt.attribute("lat");
    const pugi::xml_attribute lonAttr = trkpt.attribute("lon");
    const std::optional<double> lat = latAttr ? parseLeadingDecimal(latAttr.value()) : 0.0;
    const std::optional<double> lon = lonAttr ? parseLeadingDecimal(lonAttr.value()) : 0.0;
    if (!lat || !lon)
        return Skip::Position;
    p.lat = lat;
    p.lon = lon;

    // One walk over the point finds the first of each element the reading rules ask for.
    xml_node ele, time, extensions;
    xml::forEachElement(trkpt, [&](const xml_node &e) {
        const std::string_view name = xml::localName(e);
        if (!ele && name == "ele")
            ele = e;
        else if (!time && name == "time")
            time = e;
        else if (!extensions && name == "extensions")
            extensions = e;
    });

    if (ele) {
        const std::string_view text = xml::text(ele);
        p.elevation = text.empty() ? std::optional<double>(0.0) : parseLeadingDecimal(text);
    }
    const std::string_view timeText = time ? xml::text(time) : std::string_view();
    if (!timeText.empty()) {
        const std::optional<double> t = parseIsoDateTime(timeText);
        if (!t)
            return Skip::Time;
        out.time = *t;
        out.timeFromFile = true;
    } else {
        out.time = static_cast<double>(index);
    }
    p.heartRate = extensionReading(trkpt, extensions, "hr");
    p.cadence = extensionReading(trkpt, extensions, "cad");
    p.power = firstReading(trkpt, extensions, "power", wholeReading);
    p.temperature = firstReading(trkpt, extensions, "atemp", decimalReading);
    return Skip::None;
}

} // namespace

GpxParseResult parseGpx(QByteArray text)
{
    GpxParseResult result;
    const std::unique_ptr<xml::Document> xml = xml::load(std::move(text));
    const std::vector<xml_node> trkpts = xml::recordElements(*xml, "trkpt", "GPX");

    std::vector<PointRead> reads;
    reads.reserve(trkpts.size());
    std::size_t badTime = 0;
    std::size_t badPosition = 0;
    bool anyTimed = false;
    for (std::size_t i = 0; i < trkpts.size(); ++i) {
        PointRead read;
        switch (readPoint(trkpts[i], i, read)) {
        case Skip::Time: ++badTime; continue;
        case Skip::Position: ++badPosition; continue;
        case Skip::None: break;
        }
        anyTimed = anyTimed || read.timeFromFile;
        reads.push_back(std::move(read));
    }
    if (badTime || badPosition) {
        qCWarning(lcGearframe, "GPX track points left out: %zu with an unreadable time, %zu with an unreadable position",
                  badTime, badPosition);
    }
    // Files that mix a planned route without times with the recorded track would otherwise put
    // point indices and clock times on one time line, a jump of decades. The timed points are the
    // ride; a file with no time at all keeps the index as its clock.
    if (anyTimed) {
        const auto untimed = std::erase_if(reads, [](const PointRead &r) { return !r.timeFromFile; });
        if (untimed)
            qCWarning(lcGearframe, "GPX track points without a time left out beside timed ones: %zu", untimed);
    }

    Ride &ride = result.points;
    ride.reserve(reads.size());
    double reference = 0;
    for (PointRead &read : reads) {
        TelemetryPoint &p = read.point;
        if (ride.empty()) {
            reference = std::isnan(read.time) ? 0.0 : read.time;
            if (read.timeFromFile)
                result.gpxStartTimeUTC = read.time;
        }
        p.timestamp = read.time - reference;
        if (ride.empty()) {
            p.distance = 0.0;
            p.speed = 0.0;
        } else {
            const TelemetryPoint &prev = ride.back();
            const double step = haversineDistance(*prev.lat, *prev.lon, *p.lat, *p.lon);
            p.distance = *prev.distance + step;
            const double dt = p.timestamp - prev.timestamp;
            if (dt > 0)
                p.speed = step / dt * KMH_PER_MPS;
        }
        ride.push_back(std::move(p));
    }
    smoothSpeeds(ride);
    return result;
}

} // namespace gf
