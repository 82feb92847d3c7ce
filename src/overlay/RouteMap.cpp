#include "overlay/RouteMap.h"

#include "overlay/PainterSaver.h"

#include "telemetry/Units.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace gf {

namespace {

int wholeHalfUp(double v)
{
    return int(roundHalfUp(v));
}

struct LatLon
{
    double lat;
    double lon;
};

} // namespace

void drawRouteMap(QPainter &ctx, std::span<const TelemetryPoint> samples, qreal x, qreal y, qreal w, qreal h,
                  qreal s)
{
    if (!(w >= 20) || !(h >= 20) || !(s > 0))
        return;
    std::vector<LatLon> route;
    route.reserve(samples.size());
    for (const TelemetryPoint &p : samples) {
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

    const double c = std::cos((latMin + latMax) / 2 * std::numbers::pi / 180);
    const double routeAspect = spanLon * c / spanLat;
    const double boxAspect = w / h;
    const double drawW = routeAspect > boxAspect ? w : h * routeAspect;
    const double drawH = routeAspect > boxAspect ? w / routeAspect : h;
    const double left = x + (w - drawW) / 2;
    const double top = y + (h - drawH) / 2;
    const auto project = [&](const LatLon &p) {
        return QPointF(left + (p.lon - lonMin) / spanLon * drawW, top + drawH - (p.lat - latMin) / spanLat * drawH);
    };

    const std::size_t step = std::max<std::size_t>(1, n / 500);

    PainterSaver saver(ctx);
    ctx.setRenderHint(QPainter::Antialiasing, true);
    ctx.setBrush(Qt::NoBrush);

    QPainterPath halo;
    halo.moveTo(project(route[0]));
    for (std::size_t i = step; i < n; i += step)
        halo.lineTo(project(route[i]));
    ctx.strokePath(halo, QPen(QColor::fromRgbF(234 / 255.f, 88 / 255.f, 12 / 255.f, 0.12f), 8 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    QPen segmentPen(Qt::black, 3 * s, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    QPointF previous = project(route[0]);
    for (std::size_t i = step; i < n; i += step) {
        const double t = double(i) / double(n);
        segmentPen.setColor(QColor(wholeHalfUp(34 + 200 * t), wholeHalfUp(197 - 130 * t), wholeHalfUp(94 - 70 * t)));
        ctx.setPen(segmentPen);
        const QPointF current = project(route[i]);
        ctx.drawLine(previous, current);
        previous = current;
    }

    ctx.setPen(QPen(QColor(0xff, 0xff, 0xff), 2 * s));
    ctx.setBrush(QColor(0x22, 0xc5, 0x5e));
    ctx.drawEllipse(project(route.front()), 6 * s, 6 * s);
    ctx.setBrush(QColor(0xef, 0x44, 0x44));
    ctx.drawEllipse(project(route.back()), 6 * s, 6 * s);
}

} // namespace gf
