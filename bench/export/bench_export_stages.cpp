// The export's own per-frame stages at 1080p, to show that they are not what limits an export:
// painting a frame (picture, overlay, banner) and handing it to the writer (colour conversion and
// queueing; the encoder runs beside). Decoding is measured in bench/media.
#include "export/ExportFramePainter.h"
#include "export/HighlightWriter.h"
#include "overlay/Fonts.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace gf;

namespace {

QImage testPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::darkGreen);
    painter.fillRect(image.rect(), gradient);
    return image;
}

Ride ride()
{
    Ride points;
    for (int i = 0; i < 600; ++i) {
        TelemetryPoint p;
        p.timestamp = i;
        p.speed = 30;
        p.power = 250 + i % 50;
        p.heartRate = 150;
        p.cadence = 90;
        p.elevation = 300;
        p.distance = i * 8.0;
        points.push_back(p);
    }
    return points;
}

void paintFrame(benchmark::State &state, const QString &format, bool banner)
{
    static const Ride points = ride();
    ExportFrame frame;
    frame.geometry = computeExportGeometry(1920, 1080, format);
    frame.index = 1;
    frame.videoTime = 100;
    frame.ride = &points;
    frame.scaledSettings.scale = frame.geometry.width / 800.0;
    frame.clipMode = banner ? QStringLiteral("peak-power") : QStringLiteral("full");
    frame.banner = PeakBannerData{650, 100};
    frame.frontSize = QSize(1920, 1080);
    frame.frontPicture = testPicture(QSize(frame.geometry.pictureWidth, frame.geometry.pictureHeight));
    QImage surface(frame.geometry.width, frame.geometry.height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        paintExportFrame(surface, frame);
        benchmark::DoNotOptimize(surface.constBits());
    }
}

void BM_PaintOriginal(benchmark::State &state) { paintFrame(state, QStringLiteral("original"), false); }
void BM_PaintOriginalWithBanner(benchmark::State &state) { paintFrame(state, QStringLiteral("original"), true); }
void BM_PaintPortrait(benchmark::State &state) { paintFrame(state, QStringLiteral("9:16"), true); }

// Frames handed to the writer back to back: conversion to YUV on the caller's thread, x264 on
// the writer's; the rate is the encoder's.
void BM_WriteFrames(benchmark::State &state)
{
    const QImage surface = testPicture(QSize(1920, 1080)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString path = QDir::temp().filePath(QStringLiteral("gearframe-bench-write.mp4"));
    int i = 0;
    HighlightWriter writer(1920, 1080, 8'000'000, path);
    if (!writer.begin())
        state.SkipWithError("the writer did not start");
    for (auto _ : state) {
        if (!writer.writeFrame(surface, i / 30.0, 1 / 30.0))
            state.SkipWithError("the writer refused a frame");
        ++i;
    }
    writer.abort();
}

BENCHMARK(BM_PaintOriginal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintOriginalWithBanner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPortrait)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFrames)->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    loadInterfaceFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
