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
// search per rule. A track point nested inside another is a point of its own and is not walked
// into, which keeps a file of nested points from costing quadratic time.
class PointElements
{
public:
    enum Name : quint8 { Ele, Time, Extensions, Hr, Cad, Power, Atemp, TrackPointExtension, Other };

    // Reads the point's elements, reusing the buffers of the point before.
    void read(const xml_node &trkpt)
    {
        m_hits.clear();
        std::vector<std::size_t> &open = m_open;
        open.clear();
        xml::walkElements(
            trkpt,
            [&](const xml_node &e) {
                const std::string_view local = xml::localName(e);
                if (local == "trkpt")
                    return false;
                const Name name = classify(local);
                if (name != Other) {
                    open.push_back(m_hits.size());
                    m_hits.push_back({ e, name, 0 });
                }
                return true;
            },
            [&](const xml_node &e) {
                if (!open.empty() && m_hits[open.back()].node == e) {
                    m_hits[open.back()].end = m_hits.size();
                    open.pop_back();
                }
            });
    }

    // The first element of that name in the whole point (none: -1).
    int first(Name name) const { return find(name, 0, m_hits.size()); }
    // The first element of that name below the element `within` returned before (none: -1).
    int firstIn(int within, Name name) const
    {
        return within < 0 ? -1 : find(name, std::size_t(within) + 1, m_hits[std::size_t(within)].end);
    }
    xml_node node(int hit) const { return hit < 0 ? xml_node() : m_hits[std::size_t(hit)].node; }

private:
    struct Hit
    {
        xml_node node;
        Name name;
        std::size_t end; // one past the last hit below this one, in document order
    };

    static Name classify(std::string_view n)
    {
        if (n == "ele")
            return Ele;
        if (n == "time")
            return Time;
        if (n == "extensions")
            return Extensions;
        if (n == "hr")
            return Hr;
        if (n == "cad")
            return Cad;
        if (n == "power")
            return Power;
        if (n == "atemp")
            return Atemp;
        if (n == "TrackPointExtension")
            return TrackPointExtension;
        return Other;
    }

    int find(Name name, std::size_t from, std::size_t to) const
    {
        for (std::size_t i = from; i < to; ++i) {
            if (m_hits[i].name == name)
                return int(i);
        }
        return -1;
    }

    std::vector<Hit> m_hits;
    std::vector<std::size_t> m_open; // hits whose subtree is being walked
};

using Name = PointElements::Name;

// Heart rate and cadence: a Garmin TrackPointExtension value beats one found earlier in the same
// extensions block; with neither, any such element of the point serves.
std::optional<double> extensionReading(const PointElements &e, int extensions, Name name)
{
    std::optional<double> value;
    if (extensions >= 0) {
        value = wholeReading(e.node(e.firstIn(extensions, name)));
        if (const int tpe = e.firstIn(extensions, Name::TrackPointExtension); tpe >= 0) {
            if (const int inTpe = e.firstIn(tpe, name); inTpe >= 0)
                value = wholeReading(e.node(inTpe));
        }
    }
    if (!value)
        value = wholeReading(e.node(e.first(name)));
    return value;
}

// Power and temperature: the first such element inside extensions, else anywhere in the point.
template <typename Read>
std::optional<double> firstReading(const PointElements &e, int extensions, Name name, Read read)
{
    std::optional<double> value;
    if (extensions >= 0)
        value = read(e.node(e.firstIn(extensions, name)));
    if (!value)
        value = read(e.node(e.first(name)));
    return value;
}

struct PointTime
{
    double time = 0; // seconds since the epoch, or the point's index for a file without times
    bool fromFile = false;
};

enum class Skip { None, Time, Position };

Skip readPoint(
    const xml_node &trkpt, std::size_t index, PointElements &elements, TelemetryPoint &p, PointTime &out)
{
    const pugi::xml_attribute latAttr = trkpt.attribute("lat");
    const pugi::xml_attribute lonAttr = trkpt.attribute("lon");
    const std::optional<double> lat = latAttr ? parseLeadingDecimal(latAttr.value()) : 0.0;
    const std::optional<double> lon = lonAttr ? parseLeadingDecimal(lonAttr.value()) : 0.0;
    if (!lat || !lon || !isOnGlobe(*lat, *lon))
        return Skip::Position;
    p.lat = lat;
    p.lon = lon;

    elements.read(trkpt);
    const xml_node ele = elements.node(elements.first(Name::Ele));
    const xml_node time = elements.node(elements.first(Name::Time));
    const int extensions = elements.first(Name::Extensions);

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
    p.heartRate = extensionReading(elements, extensions, Name::Hr);
    p.cadence = extensionReading(elements, extensions, Name::Cad);
    p.power = firstReading(elements, extensions, Name::Power, wholeReading);
    p.temperature = firstReading(elements, extensions, Name::Atemp, decimalReading);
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
    PointElements elements;
    for (std::size_t i = 0; i < trkpts.size(); ++i) {
        TelemetryPoint &p = ride.emplace_back();
        PointTime time;
        const Skip skip = readPoint(trkpts[i], i, elements, p, time);
        if (skip != Skip::None) {
            ride.pop_back();
            ++(skip == Skip::Time ? badTime : badPosition);
            continue;
        }
        anyTimed = anyTimed || time.fromFile;
        times.push_back(time);
    }
    if (badTime || badPosition) {
        qCWarning(lcGearframe,
            "GPX track points left out: %zu with an unreadable time, %zu with an unreadable position",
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
            qCWarning(
                lcGearframe, "GPX track points without a time left out beside timed ones: %zu", untimed);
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
