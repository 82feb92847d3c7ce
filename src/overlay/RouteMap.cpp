/*
 * Draws a ride's track inside a box. It keeps the samples that have finite lat and lon, pads their
 * bounding box by a tenth on each side, and fits that box to the target with longitude narrowed by
 * the cosine of the mid-latitude. It thins long routes by a fixed step, then strokes a faint halo
 * and per-segment green-to-red lines. It tries a device-space StrokeLayer first and falls back to
 * QPainter strokes, then marks the start and end with dots.
 */
#include "overlay/RouteMap.h"

#include "overlay/PainterSaver.h"
#include "overlay/StrokeLayer.h"

#include "telemetry/Units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace gf {

namespace {

// The channel formulas below stay within 0–255, because t never reaches 1.
int wholeHalfUp(double v)
{
    return int(roundHalfUp(v));
}

struct LatLon
{
    double lat;
    double lon;
};

// Translucent orange, drawn 8·s wide under the 3·s coloured segments so that a soft band shows
// around the line.
const QColor kHaloColor = QColor::fromRgbF(234 / 255.f, 88 / 255.f, 12 / 255.f, 0.12f);

template <typename ColourAt>
void strokeTrackWithPainter(QPainter &ctx, const std::vector<QPointF> &track, qreal s, ColourAt colourAt)
{
    // The halo is one path stroked once, so overlapping parts do not double its translucency; the
    // segments are drawn one by one because each has its own colour.
    QPainterPath halo;
    halo.moveTo(track.front());
    for (std::size_t j = 1; j < track.size(); ++j)
        halo.lineTo(track[j]);
    ctx.strokePath(halo, QPen(kHaloColor, 8 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // Round caps close the gaps where consecutive segments meet.
    QPen segmentPen(Qt::black, 3 * s, Qt::SolidLine, Qt::RoundCap);
    for (std::size_t j = 1; j < track.size(); ++j) {
        segmentPen.setColor(colourAt(j));
        ctx.setPen(segmentPen);
        ctx.drawLine(track[j - 1], track[j]);
    }
}

// The same strokes rasterised in a device-space layer, which is several times cheaper for a
// track of hundreds of segments. Needs a painter transform that keeps circles round; returns
// false otherwise.
template <typename ColourAt>
bool strokeTrackInLayer(QPainter &ctx, const std::vector<QPointF> &track, qreal s, ColourAt colourAt)
{
    // The layer is used only when the transform is at most a scale, that scale is equal on both
    // axes, and a device exists to bound the layer; f then converts user units to pixels.
    const QTransform toDevice = ctx.combinedTransform();
    const double f = std::abs(toDevice.m11());
    if (toDevice.type() > QTransform::TxScale || !qFuzzyCompare(f, std::abs(toDevice.m22())) || !ctx.device())
        return false;
    std::vector<QPointF> device;
    device.reserve(track.size());
    for (const QPointF &p : track)
        device.push_back(toDevice.map(p));
    // The halo's half-width plus 2 pixels of anti-aliasing; with s = 1 and f = 2 this pads the
    // track's device bounds by 10 pixels, and the result is clipped to the device.
    const double reach = 4 * s * f + 2;
    const QRectF extent = QPolygonF(QList<QPointF>(device.begin(), device.end())).boundingRect();
    const QRect area = extent.adjusted(-reach, -reach, reach, reach).toAlignedRect().intersected(
        QRect(0, 0, ctx.device()->width(), ctx.device()->height()));

    StrokeLayer layer(area);
    layer.strokePolyline(device, 8 * s * f, kHaloColor);
    for (std::size_t j = 1; j < device.size(); ++j)
        layer.strokeSegment(device[j - 1], device[j], 3 * s * f, colourAt(j));
    layer.paintOnto(ctx);
    return true;
}

} // namespace

void drawRouteMap(QPainter &ctx, std::span<const TelemetryPoint> samples, qreal x, qreal y, qreal w, qreal h,
                  qreal s)
{
    // Written as negated comparisons so that a NaN width, height or scale also draws nothing.
    if (!(w >= 20) || !(h >= 20) || !(s > 0))
        return;
    std::vector<LatLon> route;
    route.reserve(samples.size());
    for (const TelemetryPoint &p : samples) {
        // Samples without both coordinates are skipped, and their neighbours are joined directly.
        if (p.lat && p.lon && std::isfinite(*p.lat) && std::isfinite(*p.lon))
            route.push_back({*p.lat, *p.lon});
    }
    const std::size_t n = route.size();
    if (n < 2)
        return;

    double latMin = route[0].lat, latMax = route[0].lat, lonMin = route[0].lon, lonMax = route[0].lon;
    for (const LatLon &p : route) {
        latMin = std::min(latMin, p.lat);
        latMax = std::max(latMax, p.lat);
        lonMin = std::min(lonMin, p.lon);
        lonMax = std::max(lonMax, p.lon);
    }
    // A straight north-south or east-west ride has no extent across; give it a sliver so that it
    // is drawn as a centred line rather than divided by zero.
    const double dLat = latMax > latMin ? latMax - latMin : 0.001;
    const double dLon = lonMax > lonMin ? lonMax - lonMin : 0.001;
    latMin -= 0.1 * dLat;
    latMax += 0.1 * dLat;
    lonMin -= 0.1 * dLon;
    lonMax += 0.1 * dLon;
    const double spanLat = latMax - latMin;
    const double spanLon = lonMax - lonMin;

    // Ground width over height; at latitude 60° c = 0.5, so a padded span of 0.02° longitude by
    // 0.01° latitude has aspect 1.
    const double c = std::cos((latMin + latMax) / 2 * std::numbers::pi / 180);
    const double routeAspect = spanLon * c / spanLat;
    const double boxAspect = w / h;
    // Fills the box's width when the route is relatively wider, otherwise its height, and centres
    // the rest; a 200 × 100 box with route aspect 1 gets a 100 × 100 drawing offset 50 to the
    // right.
    const double drawW = routeAspect > boxAspect ? w : h * routeAspect;
    const double drawH = routeAspect > boxAspect ? w / routeAspect : h;
    const double left = x + (w - drawW) / 2;
    const double top = y + (h - drawH) / 2;
    const auto project = [&](const LatLon &p) {
        // Latitude grows upward, so it is subtracted from the bottom to put north up.
        return QPointF(left + (p.lon - lonMin) / spanLon * drawW, top + drawH - (p.lat - latMin) / spanLat * drawH);
    };

    // From 1,000 samples on, every k-th keeps the track between 500 and 1,000 segments.
    const std::size_t step = std::max<std::size_t>(1, n / 500);
    std::vector<QPointF> track;
    track.reserve(n / step + 1);
    // With 2,400 route points, step is 4 and the track keeps indices 0 to 2,396 (600 points); the
    // end dot still uses the true last point.
    for (std::size_t i = 0; i < n; i += step)
        track.push_back(project(route[i]));
    const auto colourAt = [&](std::size_t segment) {
        // Segment j ends at sample j·k; its colour follows that sample's place along the ride.
        const double t = double(segment * step) / double(n);
        // For n = 2,400 and step 4, segment 300 has t = 0.5 and colour (134, 132, 59).
        return QColor(wholeHalfUp(34 + 200 * t), wholeHalfUp(197 - 130 * t), wholeHalfUp(94 - 70 * t));
    };

    PainterSaver saver(ctx);
    ctx.setRenderHint(QPainter::Antialiasing, true);
    ctx.setBrush(Qt::NoBrush);
    // Falls back when the transform rotates, shears or scales unevenly, or the painter has no
    // device.
    if (!strokeTrackInLayer(ctx, track, s, colourAt))
        strokeTrackWithPainter(ctx, track, s, colourAt);

    // The dots come after the track so that they sit on top; each has a white 2·s outline and
    // radius 6·s.
    ctx.setPen(QPen(QColor(0xff, 0xff, 0xff), 2 * s));
    ctx.setBrush(QColor(0x22, 0xc5, 0x5e));
    ctx.drawEllipse(project(route.front()), 6 * s, 6 * s);
    ctx.setBrush(QColor(0xef, 0x44, 0x44));
    ctx.drawEllipse(project(route.back()), 6 * s, 6 * s);
}

} // namespace gf
