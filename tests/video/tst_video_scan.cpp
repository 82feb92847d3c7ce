// The motion-start scan and the Auto Sync run on clips made by ffmpeg whose picture is still
// until a known time and changes after it.
#include "LogCapture.h"
#include "video/AutoSyncTask.h"
#include "video/ClipLibrary.h"
#include "video/MotionStart.h"
#include "video/SyncOffset.h"

#include "ClipMaker.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace gf;

namespace {

// A grey picture that, from `from` seconds on, flips between black and white every half second
// (so every pair of samples 0.5 s apart differs), and is grey again from `until` on.
QString flipping(double seconds, double from, double until = 1e9)
{
    // Builds an ffmpeg filter: a 4 frames-per-second grey source whose luma switches between 235
    // and 16 on alternate half seconds while T is between from and until. Chroma stays at 128, so
    // only brightness changes.
    return QStringLiteral("color=c=gray:s=160x90:r=4:d=%1,format=yuv420p,"
                          "geq=lum='if(between(T,%2,%3),if(mod(floor(2*T),2),235,16),128)':cb=128:cr=128")
        .arg(seconds)
        .arg(from)
        .arg(until);
}

} // namespace

class TestVideoScan : public QObject
{
    Q_OBJECT
private:
    // The clips are made once in initTestCase and shared by every test, and they are removed with
    // the test object.
    QTemporaryDir m_dir;

    QString clipPath(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // Every later test reads these files. A failure here makes QtTest skip the remaining test
        // functions.
        QVERIFY(m_dir.isValid());
        // Still until 10.0 s, changing from 10.5 s on.
        QVERIFY(makeClip(clipPath("moves-at-10.mp4"), flipping(16, 10.25)));
        // Changes in only two consecutive pairs around 10.5 s, then real motion from 20.5 s.
        QString blip = QStringLiteral("color=c=gray:s=160x90:r=4:d=24,format=yuv420p,"
                                      "geq=lum='if(between(T,10.25,10.74),235,if(gte(T,20.25),"
                                      "if(mod(floor(2*T),2),235,16),128))':cb=128:cr=128");
        QVERIFY(makeClip(clipPath("blip-then-moves-at-20.mp4"), blip));
        // Flips from 0 s on, so the very first sample pair already differs.
        QVERIFY(makeClip(clipPath("moves-from-start.mp4"), flipping(6, 0)));
        // Never changes. It is also the 30 s clip used by the sample-count and cancel tests.
        QVERIFY(makeClip(clipPath("still-30s.mp4"), QStringLiteral("color=c=gray:s=160x90:r=4:d=30")));
    }

    void changedFractionCountsPixels()
    {
        QImage a(160, 90, QImage::Format_RGB32);
        a.fill(QColor(100, 100, 100));
        QImage b = a;
        // 10 % of the pixels change by 31 per channel (93 > 90), the rest by exactly 30 (90).
        b.fill(QColor(130, 130, 130));
        // Rows 0 to 8 are 9 of the 90 rows, so 9 × 160 of the 14 400 pixels change by 93. That is
        // exactly 0.1, and the 90 change of the rest is not counted.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 160; ++x)
                b.setPixel(x, y, qRgb(131, 131, 131));
        QCOMPARE(changedFraction(a, b), 0.1);
        // Identical images give zero, not an error.
        QCOMPARE(changedFraction(a, a), 0.0);
    }

    void sampleCount_data()
    {
        QTest::addColumn<std::optional<double>>("duration");
        QTest::addColumn<int>("count");
        // Two samples per second, so 30 s gives 60.
        QTest::addRow("30 s clip") << std::optional(30.0) << 60;
        // Long clips are capped at 240 samples.
        QTest::addRow("two minutes or more") << std::optional(600.0) << 240;
        // Without a known length, the cap is used.
        QTest::addRow("unknown length") << std::optional<double>() << 240;
        // 7.3 s would give 14.6 samples; the expected count is 15.
        QTest::addRow("odd length") << std::optional(7.3) << 15;
    }
    void sampleCount()
    {
        QFETCH(std::optional<double>, duration);
        QFETCH(int, count);
        QCOMPARE(motionSampleCount({}, duration), count);
    }

    void motionStart_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<double>("expected");
        QTest::addRow("still until 10 s") << "moves-at-10.mp4" << 10.0;
        // The blip lasts under half a second and changes just two consecutive pairs. The scan must
        // pass over it and report the real motion at 20 s.
        QTest::addRow("two changed pairs are no motion") << "blip-then-moves-at-20.mp4" << 20.0;
        QTest::addRow("motion from the first pair") << "moves-from-start.mp4" << 0.0;
        // A still clip yields 0 as a success, not an error.
        QTest::addRow("never moves") << "still-30s.mp4" << 0.0;
    }
    void motionStart()
    {
        QFETCH(QString, clip);
        QFETCH(double, expected);
        QList<double> progress;
        // Uses the default options; the callback records each reported fraction.
        const Result<double> start =
            detectVideoMotionStart(clipPath(clip), {}, [&](double f) { progress.append(f); });
        QVERIFY2(start.ok(), qPrintable(start.error()));
        QCOMPARE(*start, expected);
        // Whatever the clip, the last report is 1.0.
        QCOMPARE(progress.last(), 1.0);
    }

    void thirtySecondClipIsScannedInSixtySamples()
    {
        QList<double> progress;
        const Result<double> start =
            detectVideoMotionStart(clipPath("still-30s.mp4"), {}, [&](double f) { progress.append(f); });
        QVERIFY(start.ok());
        QList<double> expected;
        // 61 reports are expected: i/60 for each of the 60 samples, then a final 1.0.
        for (int i = 0; i < 60; ++i)
            expected << i / 60.0;
        expected << 1.0;
        QCOMPARE(progress, expected);
    }

    void unreadableClipFails()
    {
        QFile junk(clipPath("junk.mp4"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of text under an .mp4 name, which must give an error result.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY(!detectVideoMotionStart(clipPath("junk.mp4")).ok());
    }

    void autoSyncRun()
    {
        Ride ride;
        for (int i = 0; i < 12; ++i) {
            TelemetryPoint p;
            p.timestamp = i;
            // Speed is 0 at the first two one-second points and 3 after, so the ride starts moving
            // at 2 s.
            p.speed = i < 2 ? 0.0 : 3.0;
            ride.push_back(p);
        }
        ClipLibrary lib;
        addClips(lib, {makeVideoClip(clipPath("moves-at-10.mp4"))});
        lib.isPlaying = true;
        beginAutoSync(lib);

        LogCapture log;
        AutoSyncTask task;
        // The task only emits signals; these handlers carry its progress and result into the
        // library.
        connect(&task, &AutoSyncTask::progress, this, [&lib](double f) { setAutoSyncProgress(lib, f); });
        connect(&task, &AutoSyncTask::finished, this,
                [&lib](double rideStart, double videoStart) { completeAutoSync(lib, rideStart, videoStart); });
        QSignalSpy finished(&task, &AutoSyncTask::finished);
        QSignalSpy progress(&task, &AutoSyncTask::progress);
        QVERIFY(task.start(ride, selectedClip(lib)->localPath()));
        // A second start while the first scan runs must be refused.
        QVERIFY(!task.start(ride, selectedClip(lib)->localPath()));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.at(0).at(0).toDouble(), 2.0);
        QCOMPARE(finished.at(0).at(1).toDouble(), 10.0);
        QVERIFY(progress.size() > 10);
        // The base offset is ride start minus video start: 2 − 10 = −8.
        QCOMPARE(lib.baseSyncOffset, -8.0);
        // The result holds the video start first, then the ride start.
        QCOMPARE(lib.autoSyncResult, (AutoSyncResult{10.0, 2.0}));
        QCOMPARE(lib.autoSyncProgress, std::optional(1.0));
        QCOMPARE(log.lines(QStringLiteral("[Gearframe AutoSync]")),
                 (QStringList{"[Gearframe AutoSync] GPX ride start detected at: 2.0s",
                              "[Gearframe AutoSync] Video motion start detected at: 10.0s",
                              "[Gearframe AutoSync] Auto-sync offset for this clip: -8.0s",
                              "[Gearframe AutoSync] Clip's offsetFromFirst: 0.0s, base offset: -8.0s"}));
        QVERIFY(!task.isRunning());
    }

    void autoSyncFailureAndCancel()
    {
        AutoSyncTask task;
        QSignalSpy failed(&task, &AutoSyncTask::failed);
        // A missing file still lets the task start. The error arrives later through failed, with a
        // non-empty message.
        QVERIFY(task.start(Ride{}, clipPath("does-not-exist.mp4")));
        QVERIFY(failed.wait(10000));
        QVERIFY(!failed.at(0).at(0).toString().isEmpty());

        QSignalSpy cancelled(&task, &AutoSyncTask::cancelled);
        QSignalSpy finished(&task, &AutoSyncTask::finished);
        QVERIFY(task.start(Ride{}, clipPath("still-30s.mp4")));
        // Cancelling right after start must end in cancelled and never in finished.
        task.cancel();
        QVERIFY(cancelled.wait(10000));
        QCOMPARE(finished.size(), 0);

        // Destroying a running task stops and joins its scan.
        auto *running = new AutoSyncTask;
        QVERIFY(running->start(Ride{}, clipPath("still-30s.mp4")));
        delete running;
    }
};

QTEST_MAIN(TestVideoScan)
#include "tst_video_scan.moc"
