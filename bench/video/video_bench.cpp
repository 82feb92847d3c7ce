// video_bench MODE ARG
//   motion     CLIP  the Auto Sync motion scan with the default options (stops at motion)
//   motion-all CLIP  the same scan forced through every sample (a threshold nothing reaches)
//   durations  DIR   measure the lengths of every .mp4 in DIR at once, as a drop does
#include "video/ClipDurationProbe.h"
#include "video/MotionStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

using namespace gf;

namespace {

int scan(const QString &path, bool everySample)
{
    MotionScanOptions options;
    if (everySample)
        options.motionThreshold = 2.0;
    int samples = 0;
    QElapsedTimer timer;
    timer.start();
    const Result<double> start = detectVideoMotionStart(path, options, [&samples](double f) {
        if (f < 1.0)
            ++samples;
    });
    if (!start) {
        std::fprintf(stderr, "%s\n", qPrintable(start.error()));
        return 1;
    }
    std::printf("motion start %.1f s after %d samples in %.2f s\n", *start, samples, timer.elapsed() / 1000.0);
    return 0;
}

int durations(const QString &folder)
{
    QList<VideoClip> clips;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name))
        clips << makeVideoClip(dir.filePath(name));
    ClipDurationProbe probe;
    QEventLoop loop;
    int measured = 0;
    QObject::connect(&probe, &ClipDurationProbe::measured, &loop, [&measured](const QList<VideoClip> &m) {
        for (const VideoClip &clip : m)
            measured += clip.duration.has_value();
    });
    QObject::connect(&probe, &ClipDurationProbe::finished, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    probe.measure(clips);
    loop.exec();
    std::printf("%d/%lld clips measured in %.3f s\n", measured, static_cast<long long>(clips.size()),
                timer.elapsed() / 1000.0);
    return measured == clips.size() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: video_bench motion|motion-all CLIP | durations DIR\n");
        return 2;
    }
    if (args.at(1) == QLatin1String("motion"))
        return scan(args.at(2), false);
    if (args.at(1) == QLatin1String("motion-all"))
        return scan(args.at(2), true);
    if (args.at(1) == QLatin1String("durations"))
        return durations(args.at(2));
    std::fprintf(stderr, "unknown mode %s\n", qPrintable(args.at(1)));
    return 2;
}
