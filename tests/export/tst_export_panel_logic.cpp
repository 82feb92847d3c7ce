/*
 * Checks the export panel's helpers that run without a GUI. A list of video clips becomes a
 * timeline of offsets, and a ride time is mapped onto a clip and a time inside it. A telemetry
 * peak is placed in its clip, and the panel's text is checked: file sizes, size estimates, file
 * names and the parsing of a typed clip length. The timeline tests build clips with `clip` and
 * `twoTimedClips` and feed the result of `buildExportTimeline` into the locating and peak
 * functions. Several tests are data-driven: each `_data` slot fills the rows that its same-named
 * slot fetches.
 */
#include "export/ExportPanelText.h"
#include "export/ExportTimeline.h"
#include "telemetry/Units.h"

#include <QtTest>

using namespace gf;

namespace {

// Builds a clip whose id and url are derived from its name; the duration may be left unset to test
// clips of unknown length.
VideoClip clip(const QString &name, std::optional<double> duration)
{
    VideoClip c;
    c.id = QStringLiteral("video-1-") + name;
    c.name = name;
    c.url = QStringLiteral("file:///rides/") + name;
    c.duration = duration;
    return c;
}

// Two clips whose names begin with times 600 s apart, both 300 s long.
QList<VideoClip> twoTimedClips()
{
    return {clip(QStringLiteral("20240601080000_front.mp4"), 300), clip(QStringLiteral("20240601081000_front.mp4"), 300)};
}

// A ride sampled every 10 s from 0 to 1200 s (121 points) at 200 W and 25 speed. Only a sample
// whose timestamp equals `time` exactly gets 900 W, so `time` must be a multiple of 10 in that
// range, or the ride has no peak.
Ride rideWithPowerPeakAt(double time)
{
    Ride ride;
    for (int i = 0; i <= 1200; i += 10) {
        TelemetryPoint p;
        p.timestamp = i;
        p.power = i == time ? 900 : 200;
        p.speed = 25;
        ride.push_back(p);
    }
    return ride;
}

} // namespace

class TestExportPanelLogic : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and pins TZ, so any local-time reading of clip-name times is
    // the same on every machine.
    void init() { qputenv("TZ", "Europe/Ljubljana"); }

    // These names carry no time, so clips are laid end to end. The clip without a duration still
    // advances the next start by 60 s (60 → 120). The span is the last offset plus its duration:
    // 120 + 30 = 150 s, shown as "2:30". An empty timeline spans 0.
    void timelineFromDurations()
    {
        const auto timeline = buildExportTimeline(
            {clip(QStringLiteral("a.mp4"), 60), clip(QStringLiteral("b.mp4"), std::nullopt), clip(QStringLiteral("c.mp4"), 30)});
        QCOMPARE(timeline.size(), 3);
        QCOMPARE(timeline[0].offsetFromFirst, 0.0);
        QCOMPARE(timeline[1].offsetFromFirst, 60.0);
        QCOMPARE(timeline[2].offsetFromFirst, 120.0);
        QCOMPARE(timeline[2].absoluteTime, 120.0);
        QCOMPARE(formatClock(timelineSpan(timeline)), QStringLiteral("2:30"));
        QCOMPARE(timelineSpan({}), 0.0);
    }

    // Once clips carry times in their names, a clip without one is dropped and the rest are
    // ordered by name time. The second clip's offset is therefore 10 min − 8 min = 600 s, whatever
    // the input order.
    void timelineFromNamesLeavesUntimedClipsOut()
    {
        QList<VideoClip> clips = twoTimedClips();
        clips.prepend(clip(QStringLiteral("untimed.mp4"), 100));
        std::swap(clips[1], clips[2]); // workspace order need not be time order
        const auto timeline = buildExportTimeline(clips);
        QCOMPARE(timeline.size(), 2);
        QCOMPARE(timeline[0].video.name, QStringLiteral("20240601080000_front.mp4"));
        QCOMPARE(timeline[1].offsetFromFirst, 600.0);
    }

    // With a sync offset of 100, clip 0 covers ride times 100–400 and clip 1 covers 700–1000. A
    // time in a gap goes to the nearer clip. Nearer the first, it keeps its raw local time, even
    // past the clip's 300 s (500 − 100 = 400). Nearer the second, it starts that clip at 0. A time
    // before everything starts clip 0 at 0.
    void locating_data()
    {
        QTest::addColumn<double>("rideTime");
        QTest::addColumn<int>("clipIndex");
        QTest::addColumn<double>("localTime");
        QTest::addColumn<double>("clipSyncOffset");
        QTest::newRow("inside the second clip") << 750.0 << 1 << 50.0 << 700.0;
        QTest::newRow("between, nearer the first") << 500.0 << 0 << 400.0 << 100.0;
        QTest::newRow("between, nearer the second") << 650.0 << 1 << 0.0 << 700.0;
        QTest::newRow("before everything") << 0.0 << 0 << 0.0 << 100.0;
    }
    void locating()
    {
        QFETCH(double, rideTime);
        QFETCH(int, clipIndex);
        QFETCH(double, localTime);
        QFETCH(double, clipSyncOffset);
        const auto location = locateClipAtRideTime(buildExportTimeline(twoTimedClips()), rideTime, 100);
        QVERIFY(location);
        QCOMPARE(location->clipIndex, clipIndex);
        QCOMPARE(location->localTime, localTime);
        QCOMPARE(location->clipSyncOffset, clipSyncOffset);
        // An empty timeline yields no location for any ride time.
        QVERIFY(!locateClipAtRideTime({}, rideTime, 100));
    }

    // The 900 W sample at 750 s lands in clip 1 (ride 700–1000) at local time 50, the same answer
    // `locating` gives for 750. An empty ride or an empty timeline yields no peak.
    void peakIsPlacedInItsClip()
    {
        const auto timeline = buildExportTimeline(twoTimedClips());
        const auto peak = findExportPeak(rideWithPowerPeakAt(750), timeline, 100, PeakMetric::Power);
        QVERIFY(peak);
        QCOMPARE(peak->peakValue, 900.0);
        QCOMPARE(peak->peakTelemetryTime, 750.0);
        QCOMPARE(peak->clipName, QStringLiteral("20240601081000_front.mp4"));
        QCOMPARE(peak->localTime, 50.0);
        QCOMPARE(peak->clipSyncOffset, 700.0);
        QVERIFY(!findExportPeak({}, timeline, 100, PeakMetric::Power));
        QVERIFY(!findExportPeak(rideWithPowerPeakAt(750), {}, 100, PeakMetric::Power));
    }

    // 512000 / 1024 is exactly 500 KB. 1048575 bytes is one byte short of a MiB, so it stays in KB
    // and rounds up to 1024 KB. 12345678 / 1048576 ≈ 11.77, shown with one decimal as 11.8 MB.
    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("500 KB") << qint64(512000) << "500 KB";
        QTest::newRow("just under a MiB") << qint64(1048575) << "1024 KB";
        QTest::newRow("11.8 MB") << qint64(12345678) << "11.8 MB";
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatFileSize(bytes), text);
    }

    // The current-window mode takes the 45 s window, and the full mode takes the whole 180 s.
    // Ultra works out to 1125 / 180 = 6.25 MB per second. Both peak rows give 20 MB at medium with
    // windows of 45 and 20, so the peak length does not follow the window here.
    void estimates_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("window");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<long long>("megabytes");
        QTest::newRow("45 s window at high") << "current-20s" << 180.0 << 45.0 << "high" << 84LL;
        QTest::newRow("full 180 s at ultra") << "full" << 180.0 << 20.0 << "ultra" << 1125LL;
        QTest::newRow("peak at medium") << "peak-power" << 180.0 << 45.0 << "medium" << 20LL;
        QTest::newRow("unknown quality counts as medium") << "peak-speed" << 180.0 << 20.0 << "best" << 20LL;
    }
    void estimates()
    {
        QFETCH(QString, mode);
        QFETCH(double, duration);
        QFETCH(double, window);
        QFETCH(QString, quality);
        QFETCH(long long, megabytes);
        QCOMPARE(estimateExportMegabytes(exportClipLength(mode, duration, window), quality), megabytes);
    }

    // Only the full mode has no suffix; every other mode name is appended after a hyphen.
    void names()
    {
        QCOMPARE(exportFileName(QStringLiteral("full")), QStringLiteral("gearframe-export.mp4"));
        QCOMPARE(exportFileName(QStringLiteral("peak-power")), QStringLiteral("gearframe-export-peak-power.mp4"));
        QCOMPARE(exportFileName(QStringLiteral("current-20s")), QStringLiteral("gearframe-export-current-20s.mp4"));
    }

    // Typed lengths are clamped to 5–300 s, and fractions are truncated (12.7 → 12). Empty text,
    // zero or words fall back to 20. A number too large for an int clamps to 300 rather than
    // falling back.
    void clipLengthEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("length");
        QTest::newRow("too short") << "3" << 5;
        QTest::newRow("too long") << "500" << 300;
        QTest::newRow("empty") << "" << 20;
        QTest::newRow("fraction") << "12.7" << 12;
        QTest::newRow("zero") << "0" << 20;
        QTest::newRow("words") << "abc" << 20;
        QTest::newRow("huge") << "99999999999999" << 300;
    }
    void clipLengthEntry()
    {
        QFETCH(QString, entry);
        QFETCH(int, length);
        QCOMPARE(parseClipLengthEntry(entry), length);
    }
};

// Creates a QCoreApplication rather than a GUI one. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestExportPanelLogic)
#include "tst_export_panel_logic.moc"
