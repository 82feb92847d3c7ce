// media_bench MODE CLIP
//   decode  CLIP      decode every frame to a full-size RGB QImage
//   scan    CLIP      grab 240 pictures at 0.5 s intervals, each 160 × 90
//   seek    CLIP [N]  N seeks (default 60) to random points; prints the median and worst latency
//   play    CLIP      play the clip with VideoPlayer and print how many pictures came on time
#include "media/FrameSource.h"
#include "media/VideoPlayer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <ctime>
#include <cstdio>

using namespace gf;

namespace {

// Turns the result-or-error from FrameSource::open into a plain pointer: on failure it prints the
// error to stderr and returns null, so each mode only has to check for null and return 1.
std::unique_ptr<FrameSource> openSource(const QString &path)
{
    auto source = FrameSource::open(path);
    if (!source) {
        std::fprintf(stderr, "%s\n", qPrintable(source.error()));
        return nullptr;
    }
    return std::move(*source);
}

// Decodes from the start by seeking to 0, then calls next() until it gives an empty result. The
// process exits with 1 when no frame was decoded at all.
int decodeAll(const QString &path)
{
    auto source = openSource(path);
    if (!source)
        return 1;
    qint64 frames = 0;
    quint64 checksum = 0;
    for (auto frame = source->seek(0); frame; frame = source->next()) {
        ++frames;
        // Adds up the centre pixel of each frame, so the printed checksum depends on the decoded
        // pixels. For a 1920 × 1080 frame this reads pixel (960, 540).
        checksum += frame->image.pixel(frame->image.width() / 2, frame->image.height() / 2);
    }
    std::printf("decoded %lld frames (checksum %llu)\n", frames, static_cast<unsigned long long>(checksum));
    return frames > 0 ? 0 : 1;
}

int scan(const QString &path)
{
    auto source = openSource(path);
    if (!source)
        return 1;
    // Set before the scan, so each grabbed picture arrives already scaled to 160 × 90 BGRA with
    // the fast scaler.
    source->setOutput(QSize(160, 90), FrameSource::Format::Bgra, FrameSource::Quality::Fast);
    int grabbed = 0;
    // Starts at 0 s and steps 0.5 s for 240 pictures. The callback only counts and returns true to
    // keep the scan going.
    const Status done = source->scan(0, 0.5, 240, [&](int, const VideoFrame &) {
        ++grabbed;
        return true;
    });
    if (!done) {
        std::fprintf(stderr, "%s\n", qPrintable(done.error()));
        return 1;
    }
    std::printf("grabbed %d pictures\n", grabbed);
    return 0;
}

int seekLatency(const QString &path, int count)
{
    auto source = openSource(path);
    if (!source)
        return 1;
    const double duration = source->info().duration;
    // The fixed seed gives the same sequence of seek times on every run for a clip of a given
    // length, so runs can be compared.
    QRandomGenerator random(2024);
    std::vector<double> times;
    std::vector<double> cpu; // process CPU time per seek: what a seek costs on a busy machine
    for (int i = 0; i < count; ++i) {
        // bounded(x) picks from [0, x). For a 60 s clip that is [0, 59.9). The max keeps the bound
        // at 0.1 or more for clips shorter than 0.2 s.
        const double t = random.bounded(std::max(0.1, duration - 0.1));
        QElapsedTimer timer;
        // Wall time and processor time are both taken around the same single seek call.
        const std::clock_t cpuStart = std::clock();
        timer.start();
        const auto frame = source->seek(t);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC);
        // The timings are recorded before this check. On a failed seek the mode returns 1 and
        // prints no figures.
        if (!frame) {
            std::fprintf(stderr, "%s\n", qPrintable(frame.error()));
            return 1;
        }
    }
    // The sorted vectors are indexed directly: with 60 seeks the median is index 30, p90 is index
    // 54 and the worst is the last entry.
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("seek to picture: median %.1f ms, p90 %.1f ms, worst %.1f ms over %d seeks; CPU per seek median %.1f ms\n",
                times[times.size() / 2], times[times.size() * 9 / 10], times.back(), count, cpu[cpu.size() / 2]);
    return 0;
}

int play(const QString &path)
{
    // Works through signals. metadataLoaded starts playback, playingChanged(false) ends the event
    // loop, and errorOccurred ends it with status 1.
    VideoPlayer player;
    int status = 0;
    QObject::connect(&player, &VideoPlayer::errorOccurred, [&](const QString &message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        status = 1;
        QCoreApplication::quit();
    });
    QObject::connect(&player, &VideoPlayer::metadataLoaded, [&] { player.play(); });
    QObject::connect(&player, &VideoPlayer::playingChanged, [&](bool playing) {
        if (!playing)
            QCoreApplication::quit();
    });
    player.open(path);
    // Blocks until one of the handlers above calls quit.
    QCoreApplication::exec();
    const auto stats = player.statistics();
    // The expected picture count is duration × fps. For example, 60 s at 30 fps gives 1800. The
    // on-time share is taken against that count, and is 0 when it is not positive.
    const double expected = player.duration() * player.info().fps;
    std::printf("presented %lld of %.0f pictures, %lld on time (%.2f %% of all), %lld dropped, worst lateness %.1f ms\n",
                stats.presented, expected, stats.onTime, expected > 0 ? 100.0 * double(stats.onTime) / expected : 0.0,
                stats.dropped, stats.worstLateness * 1000);
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    // A platform the caller already chose is kept. Otherwise offscreen is used, so the bench runs
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Both MODE and CLIP are required. Usage errors exit with 2, while failures inside a mode exit
    // with 1.
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: media_bench decode|scan|seek|play CLIP [N]\n");
        return 2;
    }
    const QString mode = args[1];
    const QString clip = args[2];
    if (mode == QLatin1String("decode"))
        return decodeAll(clip);
    if (mode == QLatin1String("scan"))
        return scan(clip);
    if (mode == QLatin1String("seek"))
        return seekLatency(clip, args.size() > 3 ? args[3].toInt() : 60);
    if (mode == QLatin1String("play"))
        return play(clip);
    std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
    return 2;
}
