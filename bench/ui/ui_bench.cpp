// ui_bench MODE ...
//   shots OUT_DIR FRONT1 FRONT2 GPX REAR   three screenshots of the real window (1400 × 900)
//   playback CLIP GPX SECONDS              plays CLIP with the overlay; frames presented on time
//   stall GPX CLIP...                      drops the clips and the ride at once; event loop latency
#include "host/HostBridge.h"
#include "media/VideoPlayer.h"
#include "overlay/Fonts.h"
#include "ui/PreviewController.h"
#include "ui/RenderBackend.h"
#include "ui/Workspace.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

// Imports the statically linked QML plugin, so loading Main.qml from the resources can resolve the
// module's types.
Q_IMPORT_QML_PLUGIN(Gearframe_UiPlugin)

using namespace gf;

namespace {

// Runs a nested event loop for ms milliseconds instead of sleeping. Timers, signals and rendering
// keep working while the bench waits.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls done roughly every 20 ms. It returns true as soon as done holds, with no wait if it
// already holds on entry, and false once more than ms has passed. Because the deadline is checked
// before each 20 ms spin, the wait can run up to about 20 ms past ms.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        spin(20);
    }
    return true;
}

// Turns local paths into file URLs, the form the workspace's add methods take.
QList<QUrl> urls(const QStringList &paths)
{
    QList<QUrl> out;
    for (const QString &p : paths)
        out << QUrl::fromLocalFile(p);
    return out;
}

// Members are destroyed in reverse order. The engine, declared last, therefore goes before the
// bridge and workspace it was handed as properties.
struct App
{
    host::HostBridge bridge;
    Workspace workspace;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;

    bool open()
    {
        // These must be set before load(), so the root object is created with host and workspace
        // already bound.
        engine.setInitialProperties({ { QStringLiteral("host"), QVariant::fromValue<QObject *>(&bridge) },
            { QStringLiteral("workspace"), QVariant::fromValue<QObject *>(&workspace) } });
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Gearframe/Ui/Main.qml")));
        if (engine.rootObjects().isEmpty())
            return false;
        // The root object must be a QQuickWindow. Anything else leaves window null, and open()
        // fails.
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        // Waits up to 5 s for the window to be exposed, so grabs and timings start on a window
        // that is actually shown.
        return window && waitUntil([&] { return window->isExposed(); }, 5000);
    }
    // Only valid after open() succeeded, since it dereferences window. Returns null when the tree
    // has no PreviewController.
    PreviewController *preview() const { return window->findChild<PreviewController *>(); }
    // Scrolls the page so that the preview's bottom edge sits at the window's bottom.
    void showWholePreview()
    {
        auto *page = window->findChild<QQuickItem *>(QStringLiteral("page"));
        auto *player = window->findChild<QQuickItem *>(QStringLiteral("previewPlayer"));
        if (!page || !player)
            return;
        // Maps the player's bottom edge into the page and adds the current contentY, which gives
        // that edge's position in content coordinates. For example, if bottom is 1100 and the page
        // is 900 high, contentY becomes 212 (12 px margin). The result is clamped at 0 when the
        // player already fits.
        const qreal bottom
            = player->mapToItem(page, QPointF(0, player->height())).y() + page->property("contentY").toReal();
        page->setProperty("contentY", std::max<qreal>(0, bottom + 12 - page->height()));
    }
    bool waitIdle(int ms = 30000)
    {
        // Defaults to 30 s.
        return waitUntil([&] { return !workspace.isBusy(); }, ms);
    }
};

// The arguments are OUT_DIR, FRONT1, FRONT2, GPX and REAR. The mode writes three PNGs into OUT_DIR
// and returns 2 if fewer than five are given.
int shots(const QStringList &args)
{
    if (args.size() < 5)
        return 2;
    const QString out = args[0];
    App app;
    if (!app.open())
        return 1;
    // Gives the empty window half a second to render before the first grab.
    spin(500);
    app.window->grabWindow().save(out + QStringLiteral("/1-start.png"));

    app.workspace.addVideoFiles(urls({ args[1], args[2] }));
    app.workspace.addRideFiles(urls({ args[3] }));
    // If loading the clips and ride does not settle within 30 s, the mode exits with 1 and only
    // the first screenshot exists.
    if (!app.waitIdle())
        return 1;
    // Paused a little way in, where the ride has all six values.
    app.workspace.seek(4.0);
    // Waits until the reported time reaches 3.9 s, allowing for a seek landing just short of 4.0.
    // The result is not checked, so the shot is taken even after a 5 s timeout. The 1.5 s spin
    // gives the preview time to show the picture.
    waitUntil([&] { return app.workspace.currentTime() >= 3.9; }, 5000);
    spin(1500);
    app.showWholePreview();
    spin(300);
    app.window->grabWindow().save(out + QStringLiteral("/2-clips-and-ride.png"));

    app.workspace.addRearCameraFiles(urls({ args[4] }));
    // Unlike the first load, this result is ignored, and the third shot is taken even if the
    // workspace is still busy.
    app.waitIdle();
    spin(2000);
    app.showWholePreview();
    spin(300);
    app.window->grabWindow().save(out + QStringLiteral("/3-two-cameras.png"));
    // And the same scrolled down, for the scrub strip and the controls under it.
    std::printf("screenshots written to %s\n", qPrintable(out));
    return 0;
}

// The arguments are CLIP, GPX and SECONDS. The ride is added before the clip, and the mode needs
// all three arguments or returns 2.
int playback(const QStringList &args)
{
    if (args.size() < 3)
        return 2;
    App app;
    if (!app.open())
        return 1;
    app.workspace.addRideFiles(urls({ args[1] }));
    app.workspace.addVideoFiles(urls({ args[0] }));
    if (!app.waitIdle())
        return 1;
    PreviewController *preview = app.preview();
    // Fails if no preview exists or its front player has not loaded within 10 s.
    if (!preview || !waitUntil([&] { return preview->front()->isLoaded(); }, 10000))
        return 1;
    spin(500);
    // Counting restarts after a short settle, so loading and the first picture are left out of the
    // figures.
    preview->front()->resetStatistics();
    app.workspace.setPlaying(true);
    spin(int(args[2].toDouble() * 1000));
    const VideoPlayer::Statistics stats = preview->front()->statistics();
    app.workspace.setPlaying(false);
    // The share is taken over presented + dropped. For example, 290 on time with 295 presented and
    // 5 dropped gives 96.7 %. It is 0 when nothing was presented.
    const double onTime
        = stats.presented > 0 ? 100.0 * double(stats.onTime) / double(stats.presented + stats.dropped) : 0;
    std::printf("presented %lld, on time %lld, dropped %lld, worst lateness %.1f ms: %.1f %% on time\n",
        stats.presented, stats.onTime, stats.dropped, stats.worstLateness * 1000, onTime);
    return 0;
}

// The arguments are GPX followed by one or more CLIPs. Fewer than two arguments returns 2.
int stall(const QStringList &args)
{
    if (args.size() < 2)
        return 2;
    App app;
    if (!app.open())
        return 1;
    spin(500);
    // A 5 ms timer: the gap between two of its ticks beyond 5 ms is the time the loop was held.
    QElapsedTimer clock;
    QList<double> gaps;
    // last starts at 0 and the clock starts just before the ticker, so the first gap is measured
    // from the clock's start.
    qint64 last = 0;
    QTimer ticker;
    // A precise timer, so the 5 ms interval is not coarsened by the timer type and the measured
    // gaps reflect only time the loop was busy.
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    const bool verbose = qEnvironmentVariableIsSet("UI_BENCH_VERBOSE");
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps << double(now - last) / 1e6;
        // Logs each gap over 50 ms when UI_BENCH_VERBOSE is set.
        if (verbose && gaps.last() > 50)
            qInfo("gap of %.0f ms", gaps.last());
        last = now;
    });
    clock.start();
    ticker.start();
    // The clips and the ride are added while the ticker runs, so any blocking work they do on this
    // thread shows up as long gaps. The wait allows up to 60 s.
    app.workspace.addVideoFiles(urls(args.mid(1)));
    app.workspace.addRideFiles(urls({ args[0] }));
    if (!app.waitIdle(60000))
        return 1;
    spin(500);
    ticker.stop();
    std::sort(gaps.begin(), gaps.end());
    const double worst = gaps.isEmpty() ? 0 : gaps.last();
    // The index is size × 0.99 truncated. With 1000 ticks that is index 990 of the sorted gaps.
    const double p99 = gaps.isEmpty() ? 0 : gaps[qsizetype(gaps.size() * 0.99)];
    std::printf("clips %d, ride points %d, ticks %lld: worst gap %.1f ms, 99th percentile %.1f ms\n",
        app.workspace.videoCount(), app.workspace.ridePointCount(), qlonglong(gaps.size()), worst, p99);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The fonts, style and scene-graph backend are set before any QML engine or window is created.
    QGuiApplication application(argc, argv);
    loadInterfaceFonts();
    QGuiApplication::setFont(QFont(interfaceFontFamily()));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    chooseSceneGraphBackend(); // as the application does
    // value(0) returns an empty string when no mode is given. That matches no branch, so rc stays
    // 2 and the usage line is printed.
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString mode = args.value(0);
    int rc = 2;
    if (mode == QLatin1String("shots"))
        rc = shots(args.mid(1));
    else if (mode == QLatin1String("playback"))
        rc = playback(args.mid(1));
    else if (mode == QLatin1String("stall"))
        rc = stall(args.mid(1));
    // Also reached when a mode returns 2 for too few of its own arguments.
    if (rc == 2)
        std::fprintf(stderr, "usage: ui_bench shots|playback|stall ...\n");
    return rc;
}
