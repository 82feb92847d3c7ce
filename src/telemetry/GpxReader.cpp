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

// The elements of one track point that the reading rules look at, found in one walk instead of a
// search per rule (the rules ask for up to a dozen "first descendant" lookups a point).
class PointElements
{
public:
    explicit PointElements(const xml_node &trkpt) : m_trkpt(trkpt)
    {
        xml::forEachElement(trkpt, [this](const xml_node &e) {
            const std::string_view name = xml::localName(e);
            if (name == "ele" || name == "time" || name == "extensions" || name == "hr" || name == "cad"
                || name == "power" || name == "atemp" || name == "TrackPointExtension") {
                if (m_count < MAX_HITS)
                    m_hits[m_count] = e;
                ++m_count;
            }
        });
    }

    // The first element named `name` below `root` (the point or one of its descendants).
    xml_node first(const xml_node &root, std::string_view name) const
    {
        if (!root)
            return {};
        if (m_count > MAX_HITS) // an unusual point: fall back to searching its tree
            return xml::firstDescendant(root, name);
        for (std::size_t i = 0; i < m_count; ++i) {
            if (xml::localName(m_hits[i]) == name && (root == m_trkpt || isBelow(m_hits[i], root)))
                return m_hits[i];
        }
        return {};
    }

private:
    static constexpr std::size_t MAX_HITS = 24;

    bool isBelow(xml_node node, const xml_node &root) const
    {
        for (node = node.parent(); node && node != m_trkpt; node = node.parent()) {
            if (node == root)
                return true;
        }
        return false;
    }

    xml_node m_trkpt;
    xml_node m_hits[MAX_HITS];
    std::size_t m_count = 0;
};

// Heart rate and cadence: a Garmin TrackPointExtension value beats one found earlier in the same
// extensions block; with neither, any such element of the point serves.
std::optional<double> extensionReading(const PointElements &e, const xml_node &trkpt, const xml_node &extensions,
                                       std::string_view name)
{
    std::optional<double> value;
    if (extensions) {
        value = wholeReading(e.first(extensions, name));
        if (const xml_node tpe = e.first(extensions, "TrackPointExtension")) {
            if (const xml_node inTpe = e.first(tpe, name))
                value = wholeReading(inTpe);
        }
    }
    if (!value)
        value = wholeReading(e.first(trkpt, name));
    return value;
}

// Power and temperature: the first such element inside extensions, else anywhere in the point.
template <typename Read>
std::optional<double> firstReading(const PointElements &e, const xml_node &trkpt, const xml_node &extensions,
                                   std::string_view name, Read read)
{
    std::optional<double> value;
    if (extensions)
        value = read(e.first(extensions, name));
    if (!value)
        value = read(e.first(trkpt, name));
    return value;
}

struct PointTime
{
    double time = 0;           // seconds since the epoch, or the point's index for a file without times
    bool fromFile = false;
};

enum class Skip { None, Time, Position };

Skip readPoint(const xml_node &trkpt, std::size_t index, TelemetryPoint &p, PointTime &out)
{
    const pugi::xml_attribute latAttr = trkpt.attribute("lat");
    const pugi::xml_attribute lonAttr = trkpt.attribute("lon");
    const std::optional<double> lat = latAttr ? parseLeadingDecimal(latAttr.value()) : 0.0;
    const std::optional<double> lon = lonAttr ? parseLeadingDecimal(lonAttr.value()) : 0.0;
    if (!lat || !lon || !isOnGlobe(*lat, *lon))
        return Skip::Position;
    p.lat = lat;
    p.lon = lon;

    const PointElements elements(trkpt);
    const xml_node ele = elements.first(trkpt, "ele");
    const xml_node time = elements.first(trkpt, "time");
    const xml_node extensions = elements.first(trkpt, "extensions");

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
        out.fromFile = true;
    } else {
        out.time = static_cast<double>(index);
    }
    p.heartRate = extensionReading(elements, trkpt, extensions, "hr");
    p.cadence = extensionReading(elements, trkpt, extensions, "cad");
    p.power = firstReading(elements, trkpt, extensions, "power", wholeReading);
    p.temperature = firstReading(elements, trkpt, extensions, "atemp", decimalReading);
    return Skip::None;
}

} // namespace

GpxParseResult parseGpx(QByteArray text)
{
    GpxParseResult result;
    const std::unique_ptr<xml::Document> xml = xml::load(std::move(text));
    const std::vector<xml_node> trkpts = xml::recordElements(*xml, "trkpt", "GPX");

    // Points are read straight into the ride, their clock times beside it, to keep a 10-hour ride
    // from passing through a second buffer of the same size.
    Ride &ride = result.points;
    ride.reserve(trkpts.size());
    std::vector<PointTime> times;
    times.reserve(trkpts.size());
    std::size_t badTime = 0;
    std::size_t badPosition = 0;
    bool anyTimed = false;
    for (std::size_t i = 0; i < trkpts.size(); ++i) {
        TelemetryPoint &p = ride.emplace_back();
        PointTime time;
        const Skip skip = readPoint(trkpts[i], i, p, time);
        if (skip != Skip::None) {
            ride.pop_back();
            ++(skip == Skip::Time ? badTime : badPosition);
            continue;
        }
        anyTimed = anyTimed || time.fromFile;
        times.push_back(time);
    }
    if (badTime || badPosition) {
        qCWarning(lcGearframe, "GPX track points left out: %zu with an unreadable time, %zu with an unreadable position",
                  badTime, badPosition);
    }
    // Files that mix a planned route without times with the recorded track would otherwise put
    // point indices and clock times on one time line, a jump of decades. The timed points are the
    // ride; a file with no time at all keeps the index as its clock.
    if (anyTimed) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < ride.size(); ++i) {
            if (!times[i].fromFile)
                continue;
            if (kept != i) {
                ride[kept] = std::move(ride[i]);
                times[kept] = times[i];
            }
            ++kept;
        }
        if (const std::size_t untimed = ride.size() - kept) {
            qCWarning(lcGearframe, "GPX track points without a time left out beside timed ones: %zu", untimed);
            ride.resize(kept);
            times.resize(kept);
        }
    }

    double reference = 0;
    for (std::size_t i = 0; i < ride.size(); ++i) {
        TelemetryPoint &p = ride[i];
        if (i == 0) {
            reference = std::isnan(times[0].time) ? 0.0 : times[0].time;
            if (times[0].fromFile)
                result.gpxStartTimeUTC = times[0].time;
        }
        p.timestamp = times[i].time - reference;
        if (i == 0) {
            p.distance = 0.0;
            p.speed = 0.0;
        } else {
            const TelemetryPoint &prev = ride[i - 1];
            const double step = haversineDistance(*prev.lat, *prev.lon, *p.lat, *p.lon);
            p.distance = *prev.distance + step;
            const double dt = p.timestamp - prev.timestamp;
            if (dt > 0)
                p.speed = step / dt * KMH_PER_MPS;
        }
    }
    smoothSpeeds(ride);
    return result;
}

} // namespace gf
