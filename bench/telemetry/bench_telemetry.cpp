// Ride import and lookup on a 10-hour ride at 1 Hz (36,000 points with heart rate, cadence, power
// and temperature): run `bench_telemetry --benchmark_repetitions=9 --benchmark_report_aggregates_only=true`.
// (the test builders make the files). Goals: parseGpx within 2x of pugixml parsing the same text into a document and under 150 ms;
// readFitFile under 30 ms; telemetryAtTime under 100 ns a call; findPeakMoments under 5 ms.

#include "RideFileBuilder.h"
#include "telemetry/FitReader.h"
#include "telemetry/GpxReader.h"
#include "telemetry/PeakSearch.h"
#include "telemetry/TcxReader.h"
#include "telemetry/TelemetryLookup.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <random>

namespace {

constexpr int TEN_HOURS = 36000;

const QByteArray &gpxText()
{
    static const QByteArray text = gf::testing::makeGpx(TEN_HOURS);
    return text;
}

const QByteArray &fitBytes()
{
    static const QByteArray bytes = gf::testing::makeFit(TEN_HOURS);
    return bytes;
}

const gf::Ride &ride()
{
    static const gf::Ride r = gf::parseGpx(gpxText()).points;
    return r;
}

void pugixmlDocumentOnly(benchmark::State &state)
{
    const QByteArray &text = gpxText();
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_buffer(text.constData(), static_cast<std::size_t>(text.size()));
        benchmark::DoNotOptimize(result.status);
    }
    state.counters["MB"] = text.size() / 1e6;
}
BENCHMARK(pugixmlDocumentOnly)->Unit(benchmark::kMillisecond);

// The same parse on a private copy of the text, in place: what parseGpx does before reading points.
void pugixmlDocumentInPlace(benchmark::State &state)
{
    const QByteArray &text = gpxText();
    for (auto _ : state) {
        QByteArray copy = text;
        copy.detach();
        pugi::xml_document doc;
        const pugi::xml_parse_result result =
            doc.load_buffer_inplace(copy.data(), static_cast<std::size_t>(copy.size()));
        benchmark::DoNotOptimize(result.status);
    }
}
BENCHMARK(pugixmlDocumentInPlace)->Unit(benchmark::kMillisecond);

void parseGpx10h(benchmark::State &state)
{
    const QByteArray &text = gpxText();
    for (auto _ : state) {
        const gf::GpxParseResult r = gf::parseGpx(text); // copies the text, as pugixml's load does
        if (r.points.size() != TEN_HOURS)
            state.SkipWithError("wrong number of points");
        benchmark::DoNotOptimize(r.points.data());
    }
}
BENCHMARK(parseGpx10h)->Unit(benchmark::kMillisecond);

void readFit10h(benchmark::State &state)
{
    const QByteArray &bytes = fitBytes();
    for (auto _ : state) {
        const gf::FitReadResult r = gf::readFitFile(bytes);
        if (r.points.size() != TEN_HOURS)
            state.SkipWithError("wrong number of points");
        benchmark::DoNotOptimize(r.points.data());
    }
    state.counters["MB"] = bytes.size() / 1e6;
}
BENCHMARK(readFit10h)->Unit(benchmark::kMillisecond);

void telemetryAtTime10h(benchmark::State &state)
{
    const gf::Ride &r = ride();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> when(-10.0, TEN_HOURS + 10.0);
    std::vector<double> times(4096);
    for (double &t : times)
        t = when(random);
    std::size_t i = 0;
    for (auto _ : state) {
        auto p = gf::telemetryAtTime(r, times[i++ & 4095], 0.5);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(telemetryAtTime10h)->Unit(benchmark::kNanosecond);

// As the preview asks while playing: one frame after another at 30 frames a second.
void telemetryAtTimePlayback(benchmark::State &state)
{
    const gf::Ride &r = ride();
    double t = 0;
    for (auto _ : state) {
        auto p = gf::telemetryAtTime(r, t, 0.5);
        benchmark::DoNotOptimize(p);
        t += 1.0 / 30;
        if (t > TEN_HOURS)
            t = 0;
    }
}
BENCHMARK(telemetryAtTimePlayback)->Unit(benchmark::kNanosecond);

void findPeakMoments10h(benchmark::State &state)
{
    const gf::Ride &r = ride();
    for (auto _ : state) {
        auto power = gf::findPeakMoments(r, gf::PeakMetric::Power, QStringLiteral("imperial"));
        benchmark::DoNotOptimize(power.data());
    }
}
BENCHMARK(findPeakMoments10h)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The readers' diagnostics would only time the console.
    QLoggingCategory::setFilterRules(QStringLiteral("Gearframe.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
