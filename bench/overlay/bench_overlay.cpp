// Cost of each overlay drawing on the frame sizes the export uses. Run by hand:
//   QT_QPA_PLATFORM=offscreen bench_overlay --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "overlay/MetricOverlay.h"
#include "overlay/MomentBanner.h"
#include "overlay/RideStatsCard.h"
#include "overlay/RouteMap.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

gf::Ride syntheticRide(int samples)
{
    gf::Ride ride;
    ride.reserve(std::size_t(samples));
    double distance = 0;
    for (int i = 0; i < samples; ++i) {
        const double u = double(i) / samples * 2 * std::numbers::pi;
        gf::TelemetryPoint p;
        p.timestamp = i;
        p.lat = 47.0 + 0.03 * std::sin(u) + 0.004 * std::sin(5 * u);
        p.lon = 8.0 + 0.05 * std::cos(u) + 0.006 * std::cos(3 * u);
        p.speed = 28 + 9 * std::sin(3 * u);
        p.power = 210 + 90 * std::sin(7 * u);
        p.heartRate = 140 + 20 * std::sin(2 * u);
        p.cadence = 88 + 6 * std::sin(11 * u);
        p.elevation = 420 + 60 * std::sin(u);
        distance += *p.speed / 3.6;
        p.distance = distance;
        ride.push_back(p);
    }
    return ride;
}

QImage frame(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x40, 0x48, 0x50));
    return image;
}

void BM_MetricOverlaySixTiles(benchmark::State &state)
{
    QImage image = frame(1920, 1080);
    QPainter painter(&image);
    gf::TelemetryPoint point = syntheticRide(10)[5];
    const gf::OverlaySettings config = gf::defaultOverlaySettings();
    for (auto _ : state) {
        gf::drawMetricOverlay({.ctx = painter, .point = point, .config = config, .width = 1920, .height = 1080,
                               .skipClear = true});
    }
}
BENCHMARK(BM_MetricOverlaySixTiles)->Unit(benchmark::kMillisecond);

// Argument: α × 100. At 100 the banner holds (its glow laid from one kept picture); at 50 it is
// fading in at full size (three kept shadows under three fills); at 25 it is still popping, so its
// size changes every frame and the three glow passes are blurred afresh.
void BM_MomentBannerFullSize(benchmark::State &state)
{
    QImage image = frame(1920, 1080);
    QPainter painter(&image);
    const double alpha = state.range(0) / 100.0;
    for (auto _ : state) {
        gf::drawMomentBanner(painter, 1920, 1080, 1, alpha, QStringLiteral("MAX POWER REACHED"), QStringLiteral("412 W"),
                             QColor(0xf9, 0x73, 0x16));
    }
}
BENCHMARK(BM_MomentBannerFullSize)->Arg(100)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond);

void BM_RouteMap36k(benchmark::State &state)
{
    QImage image = frame(1920, 1080);
    QPainter painter(&image);
    const gf::Ride ride = syntheticRide(36000);
    for (auto _ : state)
        gf::drawRouteMap(painter, ride, 1100, 110, 790, 930, 1);
}
BENCHMARK(BM_RouteMap36k)->Unit(benchmark::kMillisecond);

void BM_RideStatsCardPortrait(benchmark::State &state)
{
    QImage image = frame(1080, 1920);
    QPainter painter(&image);
    const gf::Ride ride = syntheticRide(36000);
    for (auto _ : state)
        gf::drawRideStatsCard(painter, 1080, 1920, ride, QStringLiteral("imperial"));
}
BENCHMARK(BM_RideStatsCardPortrait)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
