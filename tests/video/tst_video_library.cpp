// The clip library as the workspace changes it, the sync offsets, the ride-start detector, the
// typed offset, the wizard's chart and the intake rules. Runs with TZ=UTC-2.
#include "LogCapture.h"
#include "video/ClipDurationProbe.h"
#include "video/ClipIntake.h"
#include "video/ClipLibrary.h"
#include "video/RideStart.h"
#include "video/SyncOffset.h"
#include "video/SyncWizardChart.h"
#include "video/TypedOffset.h"

#include "ClipMaker.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gf;

namespace {

// A fresh id, the given name, a file URL under /clips/ and an optional duration. The library tests
// never open the files.
VideoClip clip(const QString &name, std::optional<double> duration = std::nullopt)
{
    return VideoClip{newClipId(), name, QStringLiteral("file:///clips/") + name, duration};
}

// Keeps the clips' order, so each comparison also checks ordering.
QStringList names(const QList<VideoClip> &clips)
{
    QStringList out;
    for (const VideoClip &c : clips)
        out << c.name;
    return out;
}

// The ride start used by the timestamp cases, in UTC epoch seconds. Under TZ=UTC-2, a clip name
// ending in 083015 reads as local 08:30:15, which is 06:30:15 UTC, 15 s after this start.
double rideStart0630()
{
    return static_cast<double>(QDateTime(QDate(2024, 6, 1), QTime(6, 30), QTimeZone::utc()).toSecsSinceEpoch());
}

// One point per value, at timestamp from + i * spacing; nullopt leaves that point's speed absent.
// For example, speeds({10, nullopt, 30}, 10) gives points at 0, 10 and 20 s.
Ride speeds(const QList<std::optional<double>> &values, double spacing = 1.0, double from = 0.0)
{
    Ride ride;
    for (int i = 0; i < values.size(); ++i) {
        TelemetryPoint p;
        p.timestamp = from + i * spacing;
        p.speed = values.at(i);
        ride.push_back(p);
    }
    return ride;
}

// The exact line logged each time the timestamp rule is skipped because manual sync is active.
const QString skipLine = QStringLiteral("[Gearframe] Skipping auto-sync — manual sync is active");

} // namespace

class TestVideoLibrary : public QObject
{
    Q_OBJECT
private slots:
    void addSelectRemove()
    {
        ClipLibrary lib;
        const QList<VideoClip> first{clip("clip1.mp4"), clip("clip2.mp4"), clip("clip10.mp4")};
        // The first batch selects its first clip. Clips are kept in the order given: clip10 stays
        // after clip2.
        addClips(lib, first);
        QCOMPARE(names(lib.videos), (QStringList{"clip1.mp4", "clip2.mp4", "clip10.mp4"}));
        QCOMPARE(lib.activeVideoId, first.at(0).id);

        // A second batch appends and keeps the selection.
        const QList<VideoClip> second{clip("later.mp4")};
        addClips(lib, second);
        QCOMPARE(lib.videos.size(), 4);
        QCOMPARE(lib.activeVideoId, first.at(0).id);

        // Known ids update in place, field by field from the incoming record.
        VideoClip measured = first.at(1);
        measured.duration = 42.0;
        // An incoming clip whose id is already known replaces the stored entry in place, so the
        // count stays 4.
        addClips(lib, {measured});
        QCOMPARE(lib.videos.size(), 4);
        QCOMPARE(lib.videos.at(1).duration, std::optional(42.0));

        lib.isPlaying = true;
        lib.currentTime = 17.0;
        lib.autoSyncResult = AutoSyncResult{1, 2};
        // Selecting another clip stops playback, rewinds to 0 and clears the Auto Sync result.
        QVERIFY(selectClip(lib, second.at(0).id));
        QCOMPARE(lib.activeVideoId, second.at(0).id);
        QCOMPARE(lib.isPlaying, false);
        QCOMPARE(lib.currentTime, 0.0);
        QVERIFY(!lib.autoSyncResult);
        // An unknown id returns false and leaves the selection unchanged.
        QVERIFY(!selectClip(lib, QStringLiteral("video-0-0")));
        QCOMPARE(lib.activeVideoId, second.at(0).id);

        // Removing the selected clip selects the first remaining one; position untouched.
        lib.currentTime = 5.0;
        QVERIFY(removeClip(lib, second.at(0).id));
        QCOMPARE(lib.activeVideoId, first.at(0).id);
        QCOMPARE(lib.currentTime, 5.0);
        QVERIFY(removeClip(lib, first.at(2).id));
        QCOMPARE(lib.activeVideoId, first.at(0).id);
        QVERIFY(removeClip(lib, first.at(0).id));
        QVERIFY(removeClip(lib, first.at(1).id));
        QVERIFY(lib.videos.isEmpty());
        QVERIFY(!lib.activeVideoId);
        QVERIFY(!selectedClip(lib));
        // Removing an id that is no longer present returns false.
        QVERIFY(!removeClip(lib, first.at(1).id));
    }

    void measuredReportKeepsRemovedClipsRemoved()
    {
        ClipLibrary lib;
        QList<VideoClip> drop{clip("a.mp4"), clip("b.mp4")};
        addClips(lib, drop);
        QVERIFY(removeClip(lib, drop.at(1).id));
        drop[0].duration = 12.0;
        drop[1].duration = 30.0;
        // updateClips only refreshes clips still in the library, so the removed b.mp4 is not
        // brought back by the late report.
        updateClips(lib, drop);
        QCOMPARE(names(lib.videos), QStringList{"a.mp4"});
        QCOMPARE(lib.videos.at(0).duration, std::optional(12.0));
    }

    void recordDuration()
    {
        ClipLibrary lib;
        // With no clips, only the library's duration is recorded. Once clips exist, the length is
        // also written to the selected clip (a.mp4) and not to the others.
        recordClipDuration(lib, 9.0);
        QCOMPARE(lib.duration, 9.0);
        const QList<VideoClip> drop{clip("a.mp4"), clip("b.mp4")};
        addClips(lib, drop);
        recordClipDuration(lib, 61.5);
        QCOMPARE(lib.duration, 61.5);
        QCOMPARE(lib.videos.at(0).duration, std::optional(61.5));
        QVERIFY(!lib.videos.at(1).duration);
    }

    void rearClipsAppend()
    {
        ClipLibrary lib;
        LogCapture log;
        // Rear clips are appended in the order given, without sorting, and each batch logs its own
        // count (the literal text reads "1 clips").
        appendRearClips(lib, {clip("r2.mp4"), clip("r1.mp4")});
        appendRearClips(lib, {clip("r0.mp4")});
        QCOMPARE(names(lib.rearVideos), (QStringList{"r2.mp4", "r1.mp4", "r0.mp4"}));
        QCOMPARE(log.lines(), (QStringList{"[Gearframe] Rear cameras loaded: 2 clips",
                                           "[Gearframe] Rear cameras loaded: 1 clips"}));
    }

    void clipOffsets()
    {
        // Two clips 180 s apart, base 15: the later one's offset is 195; +1 on it stores base 16.
        ClipLibrary lib;
        const QList<VideoClip> drop{clip("20240601083000.mp4"), clip("20240601083300.mp4"), clip("intro.mp4")};
        addClips(lib, drop);
        lib.baseSyncOffset = 15.0;
        QCOMPARE(clipSyncOffset(lib, drop.at(1).id), 195.0);
        QCOMPARE(clipSyncOffset(lib, drop.at(0).id), 15.0);
        // intro.mp4 has no time in its name, so its offset is the base alone.
        QCOMPARE(clipSyncOffset(lib, drop.at(2).id), 15.0);
        QVERIFY(selectClip(lib, drop.at(1).id));
        QCOMPARE(syncOffset(lib), 195.0);
        // The selected clip's offset becomes 196. The base is stored as 196 - 180 = 16, and the
        // sync is marked as manual.
        setSyncOffsetByHand(lib, syncOffset(lib) + 1.0);
        QCOMPARE(formatSignedSeconds(syncOffset(lib)), QStringLiteral("+196.0s"));
        QCOMPARE(lib.baseSyncOffset, 16.0);
        QCOMPARE(clipSyncOffset(lib, drop.at(0).id), 16.0);
        QVERIFY(lib.manualSyncActive);

        // One clip alone: its offset is the base, whatever its name says.
        ClipLibrary single;
        addClips(single, {clip("20240601083300.mp4")});
        single.baseSyncOffset = 4.0;
        QCOMPARE(syncOffset(single), 4.0);
        // With one clip, the value given for the selected clip is stored directly as the base.
        setSyncOffsetForSelectedClip(single, 9.0);
        QCOMPARE(single.baseSyncOffset, 9.0);
    }

    void timestampAutoSyncRule()
    {
        ClipLibrary lib;
        LogCapture log;
        // No ride start yet: nothing happens.
        addClips(lib, {clip("20240601083015.mp4")});
        QCOMPARE(lib.baseSyncOffset, 0.0);
        QVERIFY(!lib.autoSyncResult);

        // Setting the ride start runs the rule on the clips already loaded: the clip is 15 s after
        // the start, giving base 15 and result {0, 15}.
        setRideStartUtc(lib, rideStart0630());
        QCOMPARE(lib.baseSyncOffset, 15.0);
        QCOMPARE(lib.autoSyncResult, (AutoSyncResult{0.0, 15.0}));
        QVERIFY(log.contains("[Gearframe] Auto-sync from timestamps: baseSyncOffset = 15.0s"));

        // Selecting another clip clears the result; the player's length report re-applies it.
        const VideoClip other = clip("20240601083215.mp4");
        addClips(lib, {other});
        lib.baseSyncOffset = 3.0; // as an Auto Sync run would leave it
        QVERIFY(selectClip(lib, other.id));
        QVERIFY(!lib.autoSyncResult);
        // Recording the selected clip's length runs the rule again: the base returns to 15 and the
        // result is restored.
        recordClipDuration(lib, 40.0);
        QCOMPARE(lib.baseSyncOffset, 15.0);
        QCOMPARE(lib.autoSyncResult, (AutoSyncResult{0.0, 15.0}));

        // Once the offset is set by hand the rule logs its skip and keeps the offset.
        log.clear();
        // The selected clip is 120 s after the first, so typing 150 gives base 30; the rule then
        // only logs its skip.
        setSyncOffsetByHand(lib, 150.0);
        QCOMPARE(lib.baseSyncOffset, 150.0 - 120.0);
        QCOMPARE(log.lines(), QStringList{skipLine});
        log.clear();
        // Adding a clip still runs the rule, which logs the skip and leaves the base at 30.
        addClips(lib, {clip("20240601082000.mp4")});
        QCOMPARE(log.lines(), QStringList{skipLine});
        QCOMPARE(lib.baseSyncOffset, 30.0);

        // A separator between date and time: no recording time, no timestamp auto-sync.
        ClipLibrary separated;
        log.clear();
        setRideStartUtc(separated, rideStart0630());
        // The underscore between date and time means no recording time is read, so neither the
        // base, the result nor the log changes.
        addClips(separated, {clip("20240601_083015.mp4")});
        QCOMPARE(separated.baseSyncOffset, 0.0);
        QVERIFY(!separated.autoSyncResult);
        QVERIFY(log.lines().isEmpty());
    }

    void wizardOffset()
    {
        // Mark at 12.3 s, GPX position 40 s: +27.7s, stored as is with one clip.
        ClipLibrary lib;
        addClips(lib, {clip("ride.mp4")});
        LogCapture log;
        // The offset is the ride position minus the mark: 40 - 12.3 = 27.7 s.
        const double offset = gf::wizardOffset(12.3, 40.0);
        QCOMPARE(formatSignedSeconds(offset), QStringLiteral("+27.7s"));
        applyWizardOffset(lib, offset);
        QCOMPARE(lib.baseSyncOffset, offset);
        QVERIFY(lib.manualSyncActive);
        QCOMPARE(lib.autoSyncResult, (AutoSyncResult{0.0, offset}));
        // The skip line after the applied line shows that the timestamp rule ran after manual sync
        // had been turned on.
        QCOMPARE(log.lines(),
                 (QStringList{"[Gearframe SyncWizard] Applied offset: 27.7s for active clip", skipLine}));

        // With several clips the base is taken back to the first clip.
        ClipLibrary two;
        const QList<VideoClip> drop{clip("20240601083000.mp4"), clip("20240601083300.mp4")};
        addClips(two, drop);
        QVERIFY(selectClip(two, drop.at(1).id));
        log.clear();
        // The selected clip is 180 s after the first, so an offset of 200 gives base 200 - 180 =
        // 20.
        applyWizardOffset(two, 200.0);
        QCOMPARE(two.baseSyncOffset, 20.0);
        QCOMPARE(log.lines().first(), QStringLiteral("[Gearframe SyncWizard] Clip adjust: 180.0s, base: 20.0s"));
    }

    void autoSyncRunApplied()
    {
        ClipLibrary lib;
        const QList<VideoClip> drop{clip("20240601083000.mp4"), clip("20240601083300.mp4")};
        addClips(lib, drop);
        QVERIFY(selectClip(lib, drop.at(1).id));
        lib.isPlaying = true;
        lib.baseSyncOffset = 7.0;
        // Starting a run stops playback and sets the progress to 0.
        beginAutoSync(lib);
        QCOMPARE(lib.isPlaying, false);
        QCOMPARE(lib.autoSyncProgress, std::optional(0.0));
        setAutoSyncProgress(lib, 0.5);

        LogCapture log;
        // The clip's offset is 2 - 10 = -8, and the base becomes -8 - 180 = -188, replacing the
        // earlier 7. The result stores the two values as {10, 2}, progress ends at 1 and the sync
        // is not marked manual.
        completeAutoSync(lib, 2.0, 10.0);
        QCOMPARE(lib.baseSyncOffset, -8.0 - 180.0);
        QCOMPARE(lib.autoSyncResult, (AutoSyncResult{10.0, 2.0}));
        QCOMPARE(lib.autoSyncProgress, std::optional(1.0));
        QVERIFY(!lib.manualSyncActive);
        QCOMPARE(log.lines(), (QStringList{"[Gearframe AutoSync] Auto-sync offset for this clip: -8.0s",
                                           "[Gearframe AutoSync] Clip's offsetFromFirst: 180.0s, base offset: -188.0s"}));

        // A failure keeps the offset, leaves the result cleared and the progress absent.
        beginAutoSync(lib);
        log.clear();
        // A failure leaves the base where the last successful run put it, and logs the reason with
        // a "warning:" prefix.
        failAutoSync(lib, QStringLiteral("End of stream"));
        QCOMPARE(lib.baseSyncOffset, -188.0);
        QVERIFY(!lib.autoSyncResult);
        QVERIFY(!lib.autoSyncProgress);
        QCOMPARE(log.lines(), QStringList{"[Gearframe AutoSync] warning: Auto-sync failed: End of stream"});
    }

    // The cases show the parser reads a number at the start of the text, after optional spaces and
    // a sign, and ignores whatever follows it. An exponent without digits is ignored. Text before
    // the number, a lone sign, empty input and an out-of-range value give no number.
    void typedOffset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::addRow("letters only") << "abc" << std::optional<double>();
        QTest::addRow("empty") << "" << std::optional<double>();
        QTest::addRow("minus") << "-3.5" << std::optional(-3.5);
        QTest::addRow("unit suffix") << "12.5s" << std::optional(12.5);
        QTest::addRow("spaces and plus") << "  +7" << std::optional(7.0);
        QTest::addRow("leading point") << ".5" << std::optional(0.5);
        QTest::addRow("trailing point") << "4." << std::optional(4.0);
        QTest::addRow("exponent") << "1e2x" << std::optional(100.0);
        QTest::addRow("dangling exponent") << "3e" << std::optional(3.0);
        QTest::addRow("sign alone") << "-" << std::optional<double>();
        QTest::addRow("number later") << "x12" << std::optional<double>();
        QTest::addRow("overflow") << "1e999" << std::optional<double>();
    }
    void typedOffset()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(parseTypedOffset(text), expected);
    }

    void typedOffsetShown()
    {
        ClipLibrary lib;
        lib.baseSyncOffset = 5.0;
        // A parse that gives no number leaves the offset untouched, because nothing is set.
        if (const auto typed = parseTypedOffset(QStringLiteral("letters")))
            setSyncOffsetByHand(lib, *typed);
        QCOMPARE(lib.baseSyncOffset, 5.0);
        if (const auto typed = parseTypedOffset(QStringLiteral("-3.5")))
            setSyncOffsetByHand(lib, *typed);
        QCOMPARE(formatSignedSeconds(syncOffset(lib)), QStringLiteral("-3.5s"));
    }

    // The cases show the detector returns the timestamp where a run of six consecutive moving
    // samples begins. A zero or an absent speed restarts the run, and five samples are not enough.
    // Failing a run, it returns the timestamp of the first speed strictly above 1 (40 s in the
    // fallback case); failing that, it returns 0.
    void rideStart_data()
    {
        QTest::addColumn<Ride>("ride");
        QTest::addColumn<double>("expected");
        QTest::addRow("empty") << Ride{} << 0.0;
        QTest::addRow("run from 2 s") << speeds({0, 0, 3, 3, 3, 3, 3, 3}) << 2.0;
        QTest::addRow("run one sample short, then a full one")
            << speeds({0, 3, 3, 3, 3, 3, 0, 4, 4, 4, 4, 4, 4}) << 7.0;
        QTest::addRow("broken run restarts") << speeds({3, 3, 3, 0, 5, 5, 5, 5, 5, 5}) << 4.0;
        QTest::addRow("absent speed breaks a run") << speeds({3, 3, std::nullopt, 3, 3, 3, 3, 3, 3}) << 3.0;
        QTest::addRow("fallback first above 1")
            << speeds({0, 1, 1, 0.5, 2, 0}, 10.0) << 40.0;
        QTest::addRow("exactly 1 does not count") << speeds({1, 1, 1}) << 0.0;
        QTest::addRow("never moving") << speeds({0, std::nullopt, 0.9}) << 0.0;
    }
    void rideStart()
    {
        QFETCH(Ride, ride);
        QFETCH(double, expected);
        QCOMPARE(detectRideStart(ride), expected);
    }

    void wizardSpeedLookupAndChart()
    {
        // Samples at 0, 10, 20 s with 10, absent, 30 km/h.
        const Ride ride = speeds({10, std::nullopt, 30}, 10.0);
        // The ride's length is the span of its timestamps: 20 s for samples at 0, 10 and 20.
        QCOMPARE(rideLength(ride), 20.0);
        QCOMPARE(wizardSpeedAt(ride, 0), 10.0);
        QCOMPARE(wizardSpeedAt(ride, 10), 10.0);
        QCOMPARE(wizardSpeedAt(ride, 10.5), 0.0);
        QCOMPARE(wizardSpeedAt(ride, 20), 0.0);
        QCOMPARE(wizardSpeedAt(ride, 20.5), 0.0);
        // A ride of a single sample reads as speed 0.
        QCOMPARE(wizardSpeedAt(speeds({9}), 0), 0.0);

        // For a width of 400 there are 201 points, one every 2 px from x = 0 to 400, across the 20
        // s ride. y is height * (1 - speed / max speed), e.g. 60 * (1 - 10 / 30) = 40. An absent
        // speed sits on the floor at y = 60.
        const QList<QPointF> points = speedChartPoints(ride, QSizeF(400, 60));
        QCOMPARE(points.size(), 201);
        QCOMPARE(points.first(), QPointF(0, 60 * (1 - 10.0 / 30)));
        QCOMPARE(points.at(100), QPointF(200, 60 * (1 - 10.0 / 30))); // t = 10
        QCOMPARE(points.at(101), QPointF(202, 60));                   // absent speed
        QCOMPARE(points.last().x(), 400.0);
        // The position line sits at 5 / 20 * 400 = 100. A one-sample ride has zero length and
        // gives no line.
        QCOMPARE(positionLineX(ride, 5, 400), std::optional(100.0));
        QVERIFY(!positionLineX(speeds({4}), 0, 400));

        // A still ride scales to at least 1 km/h so the line stays on the floor.
        const QList<QPointF> flat = speedChartPoints(speeds({0, 0}), QSizeF(100, 60));
        // Zero speed maps to y = 60, the chart's floor.
        QCOMPARE(flat.at(50).y(), 60.0);
    }

    void intakeTakesVideosInNaturalOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char *name : {"clip10.mp4", "clip2.mp4", "clip1.mp4"})
            QVERIFY(makeClip(dir.filePath(name), "color=c=red:s=64x36:r=5:d=1"));
        QFile text(dir.filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a video");
        text.close();

        const QStringList dropped{dir.filePath("clip10.mp4"), dir.filePath("notes.txt"), dir.filePath("clip2.mp4"),
                                  dir.filePath("clip1.mp4"), dir.filePath("missing.mp4")};
        const QList<VideoClip> front = takeFrontClips(dropped);
        // Front clips drop the text file and the missing file and come back in natural order,
        // where 2 sorts before 10. Durations are not yet known at intake.
        QCOMPARE(names(front), (QStringList{"clip1.mp4", "clip2.mp4", "clip10.mp4"}));
        QCOMPARE(front.at(0).localPath(), dir.filePath("clip1.mp4"));
        QVERIFY(!front.at(0).duration);
        // Rear clips keep the order of the drop instead.
        QCOMPARE(names(takeRearClips(dropped)), (QStringList{"clip10.mp4", "clip2.mp4", "clip1.mp4"}));
        QVERIFY(takeFrontClips({dir.filePath("notes.txt")}).isEmpty());

        // Only the first file of a drop counts, and only as a ride file by its extension.
        QCOMPARE(takeRideFile({dir.filePath("track.GPX"), dir.filePath("clip1.mp4")}),
                 std::optional(dir.filePath("track.GPX")));
        // track.GPX is never created, so the check goes by the name alone and accepts the
        // upper-case extension. A drop whose first file is not a ride file gives nothing, even
        // when a ride file follows.
        QVERIFY(!takeRideFile({dir.filePath("notes.txt"), dir.filePath("track.GPX")}));
        QVERIFY(!takeRideFile({}));

        // Names with spaces and accents survive the trip through the clip's URL.
        QVERIFY(QFile::copy(dir.filePath("clip1.mp4"), dir.filePath("Morning ride é #1.mp4")));
        const QList<VideoClip> odd = takeFrontClips({dir.filePath("Morning ride é #1.mp4")});
        QCOMPARE(odd.size(), 1);
        QCOMPARE(odd.at(0).name, QStringLiteral("Morning ride é #1.mp4"));
        QCOMPARE(odd.at(0).localPath(), dir.filePath("Morning ride é #1.mp4"));
    }

    void durationsMeasuredTogether()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeClip(dir.filePath("a.mp4"), "color=c=blue:s=64x36:r=10:d=3"));
        // A named pipe nobody writes to: opening it blocks, so this clip never answers.
        const QByteArray fifo = QFile::encodeName(dir.filePath("stuck.mp4"));
        // mkfifo returns 0 on success, so the fifo exists before its clip is probed.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);

        QList<VideoClip> drop{makeVideoClip(dir.filePath("a.mp4")), makeVideoClip(dir.filePath("stuck.mp4")),
                              makeVideoClip(dir.filePath("absent.mp4"))};
        ClipLibrary lib;
        addClips(lib, drop);
        LogCapture log;
        ClipDurationProbe probe;
        QSignalSpy measured(&probe, &ClipDurationProbe::measured);
        QSignalSpy finished(&probe, &ClipDurationProbe::finished);
        connect(&probe, &ClipDurationProbe::measured, this, [&lib](const QList<VideoClip> &clips) { updateClips(lib, clips); });
        // Measuring runs asynchronously, so the removal below happens while the probes are still
        // running.
        probe.measure(drop);
        // The user removes a clip meanwhile.
        QVERIFY(removeClip(lib, drop.at(2).id));
        // finished arrives within 8 s even though one probe stays blocked on the fifo.
        QVERIFY(finished.wait(8000));
        // Release the blocked probe thread.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);

        // One report carries all three clips. Only a.mp4 has a length; it must round to 3.0 s at
        // one decimal.
        QCOMPARE(measured.size(), 1);
        const auto reported = measured.at(0).at(0).value<QList<VideoClip>>();
        QCOMPARE(reported.size(), 3);
        QVERIFY(reported.at(0).duration);
        QCOMPARE(qRound(*reported.at(0).duration * 10), 30);
        QVERIFY(!reported.at(1).duration);
        QVERIFY(!reported.at(2).duration);
        // The report reached the library through updateClips, which kept absent.mp4 removed and
        // gave a.mp4 its length.
        QCOMPARE(names(lib.videos), (QStringList{"a.mp4", "stuck.mp4"}));
        QVERIFY(lib.videos.at(0).duration);
        // The summary counts the measured clips out of those probed, and gives the total in
        // minutes to one decimal.
        QCOMPARE(log.lines(QStringLiteral("[Spokelight]")), (QStringList{"[Spokelight] Probing duration for 3 video clips...",
                                           "[Spokelight] Probed 1/3 clip durations, total: 0.1 min"}));

        // Nothing measurable: no second report at all.
        measured.clear();
        // When no clip can be measured, finished is still emitted but measured is not.
        probe.measure({makeVideoClip(dir.filePath("absent.mp4"))});
        QVERIFY(finished.wait(8000));
        QCOMPARE(measured.size(), 0);
    }
};

QTEST_MAIN(TestVideoLibrary)
#include "tst_video_library.moc"
