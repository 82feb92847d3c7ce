// Rear camera pairing, the rear offset arithmetic and Auto Detect on clips whose creation_time is
// set when they are generated. Runs with TZ=UTC-2.
#include "LogCapture.h"
#include "video/RearAutoDetect.h"
#include "video/RearPairing.h"
#include "video/SyncOffset.h"

#include "ClipMaker.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace gf;

namespace {

// Each call draws a fresh id from newClipId, so two clips with the same name still count as
// different clips. The URL is built exactly as urlOf builds it.
VideoClip clip(const QString &name)
{
    return VideoClip{newClipId(), name, QStringLiteral("file:///clips/") + name, std::nullopt};
}

QList<VideoClip> clips(const QStringList &names)
{
    QList<VideoClip> out;
    for (const QString &n : names)
        out << clip(n);
    return out;
}

// Must build the same URL as clip(), because pairing() compares a match's url with
// urlOf(expectedRear).
QString urlOf(const QString &name)
{
    return QStringLiteral("file:///clips/") + name;
}

} // namespace

class TestVideoRear : public QObject
{
    Q_OBJECT
private slots:
    void pairing_data()
    {
        QTest::addColumn<QStringList>("fronts");
        QTest::addColumn<int>("selected"); // index into fronts, -1 for none
        QTest::addColumn<QStringList>("rears");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("expectedRear"); // empty for none
        QTest::addColumn<double>("expectedOffset");

        // Two fronts whose names put them 40 s apart, at 08:30:00 and 08:30:40.
        const QStringList twoFronts{"20240601083000.mp4", "20240601083040.mp4"};
        // The front starts at 08:35:00, and the rears start 295 s later and 5 s earlier. The 5 s
        // one is expected, and the offset is front start minus rear start, 5. The position of 12 s
        // plays no part in the choice.
        QTest::addRow("nearest start")
            << QStringList{"20240601083500.mp4"} << 0
            << QStringList{"REAR_20240601083955.mp4", "REAR_20240601083455.mp4"} << 12.0
            << "REAR_20240601083455.mp4" << 5.0;
        // The rear 3 s after the front is nearer than the one 5 s before it, so the offset is
        // negative: 35:00 − 35:03 = −3.
        QTest::addRow("nearest start, rear started after the front")
            << QStringList{"20240601083500.mp4"} << 0
            << QStringList{"REAR_20240601083455.mp4", "REAR_20240601083503.mp4"} << 0.0
            << "REAR_20240601083503.mp4" << -3.0;
        // Both rears are 10 s from the front. R1 is listed second yet expected, so the tie goes by
        // name order, not list order.
        QTest::addRow("equally near: first in natural order wins")
            << QStringList{"20240601083500.mp4"} << 0
            << QStringList{"R2_20240601083510.mp4", "R1_20240601083450.mp4"} << 0.0 << "R1_20240601083450.mp4"
            << 10.0;
        // These rear names carry no time, so the rears are taken as back-to-back 30 s segments in
        // name order, counted from the earliest front start. Position 25 in the clip that starts
        // 40 s in is 65 s overall, inside rear3 (from 60 s), and 40 − 60 = −20, so the rear plays
        // at 25 − 20 = 5 s.
        QTest::addRow("three 30 s segments") << twoFronts << 1 << QStringList{"rear3.mp4", "rear1.mp4", "rear2.mp4"}
                                             << 25.0 << "rear3.mp4" << -20.0;
        // With only two segments, 65 s lies past rear2's start at 30 s. Rear2 is the last one and
        // keeps running, so the offset is 40 − 30 = 10.
        QTest::addRow("two segments, the last runs on")
            << twoFronts << 1 << QStringList{"rear2.mp4", "rear1.mp4"} << 25.0 << "rear2.mp4" << 10.0;
        // 40 + 19 = 59 s is still inside rear2 (30 to 60 s), one second before rear3 would take
        // over.
        QTest::addRow("segment before the boundary")
            << twoFronts << 1 << QStringList{"rear1.mp4", "rear2.mp4", "rear3.mp4"} << 19.0 << "rear2.mp4" << 10.0;
        QTest::addRow("segments from the first front clip")
            << twoFronts << 0 << QStringList{"rear1.mp4", "rear2.mp4"} << 10.0 << "rear1.mp4" << 0.0;
        // Segments count from the earliest recording time, not from the first name. Clip b starts
        // 600 s before a, so b at 5 s is 5 s into rear1, with offset 0.
        QTest::addRow("selected front starts before the first by name")
            << QStringList{"a_20240601083000.mp4", "b_20240601082000.mp4"} << 1
            << QStringList{"rear2.mp4", "rear1.mp4"} << 5.0 << "rear1.mp4" << 0.0;
        // With no time in the front name, the first rear in natural order is expected (rear9
        // before rear10), at offset 0 whatever the position.
        QTest::addRow("front without recording time")
            << QStringList{"ride.mp4"} << 0 << QStringList{"rear10.mp4", "rear9.mp4"} << 50.0 << "rear9.mp4" << 0.0;
        QTest::addRow("no rear clips") << twoFronts << 0 << QStringList{} << 0.0 << QString() << 0.0;
        // −1 becomes a null selected clip in pairing(), which must yield no URL and a zero offset.
        QTest::addRow("no front selected") << twoFronts << -1 << QStringList{"rear1.mp4"} << 0.0 << QString() << 0.0;
    }
    void pairing()
    {
        QFETCH(QStringList, fronts);
        QFETCH(int, selected);
        QFETCH(QStringList, rears);
        QFETCH(double, position);
        QFETCH(QString, expectedRear);
        QFETCH(double, expectedOffset);
        const QList<VideoClip> front = clips(fronts);
        // The whole front list goes in besides the selected clip, since segment positions are
        // measured from the earliest front start.
        const RearMatch match =
            pairRearClip(selected < 0 ? nullptr : &front.at(selected), clips(rears), front, position);
        // An empty expected name means no match and is compared as an empty optional.
        QCOMPARE(match.url, expectedRear.isEmpty() ? std::nullopt : std::optional(urlOf(expectedRear)));
        QCOMPARE(match.timeOffset, expectedOffset);
    }

    void rearOffsetArithmetic()
    {
        // Two rear clips: 35 s into the second at front position 25 of a clip 40 s after the first.
        const QList<VideoClip> front = clips({"20240601083000.mp4", "20240601083040.mp4"});
        // This is the "two segments, the last runs on" case: rear2 paired at offset 10.
        const RearMatch match = pairRearClip(&front.at(1), clips({"rear1.mp4", "rear2.mp4"}), front, 25.0);
        // With no manual adjustment the rear time is 25 + 10 = 35.
        QCOMPARE(rearVideoTime(25.0, totalRearOffset(match, 0.0)), 35.0);

        // Scrubbing the rear to 95.0 s with the front at 90.0 s and a pairing offset of 2 gives 3.
        const RearMatch paired{urlOf("rear.mp4"), 2.0};
        // The adjustment is the scrubbed difference less the pairing offset: (95 − 90) − 2 = 3.
        QCOMPARE(rearOffsetAdjustFor(paired, 95.0 - 90.0), 3.0);
        // The total is pairing offset plus adjustment, 2 + 3 = 5, which equals the scrubbed
        // difference.
        QCOMPARE(totalRearOffset(paired, 3.0), 5.0);
        // The rear picture never goes before its own start.
        QCOMPARE(rearVideoTime(4.0, -10.0), 0.0);
    }

    void autoDetect_data()
    {
        QTest::addColumn<QStringList>("fronts");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("rearName");
        QTest::addColumn<QString>("creationTime"); // empty: the clip has none
        QTest::addColumn<bool>("detected");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("expectedTotal"); // rear video time − front video time
        QTest::addColumn<QStringList>("logs");

        // 08:35:00 local is 06:35:00 UTC; the rear camera started 10 s later.
        QTest::addRow("rear started later")
            << QStringList{"20240601083500.mp4"} << 0 << "rear1.mp4" << "2024-06-01T06:35:10.000000Z" << true
            << 10.0 << -10.0
            << QStringList{
                   "[Gearframe RearSync] Rear creation_time: 2024-06-01T06:35:10.000000Z = 2024-06-01T06:35:10.000Z",
                   "[Gearframe RearSync] Front filename: 20240601083500.mp4 = 2024-06-01T06:35:00.000Z",
                   "[Gearframe RearSync] Front start (UTC): 1717223700, Rear start (UTC): 1717223710",
                   "[Gearframe RearSync] Offset: 10.0s (rear behind front by 10.0s)"};
        // The rear name's clock is 5 s behind its creation_time; the pairing uses the name, the
        // correction makes up the difference. The detection measures against the first front clip.
        QTest::addRow("named rear, second front selected")
            << QStringList{"20240601083000.mp4", "20240601083500.mp4"} << 1 << "REAR_20240601083458.mp4"
            << "2024-06-01T06:35:03.000000Z" << true << 303.0 << -3.0
            << QStringList{
                   "[Gearframe RearSync] Rear creation_time: 2024-06-01T06:35:03.000000Z = 2024-06-01T06:35:03.000Z",
                   "[Gearframe RearSync] Front filename: 20240601083000.mp4 = 2024-06-01T06:30:00.000Z",
                   "[Gearframe RearSync] Front start (UTC): 1717223400, Rear start (UTC): 1717223703",
                   "[Gearframe RearSync] Offset: 303.0s (rear behind front by 303.0s)"};
        // The rear was created at 06:34:50 UTC, 10 s before the front's 06:35:00. The detected
        // offset is therefore −10, and the rear plays 10 s ahead of the front.
        QTest::addRow("rear started earlier")
            << QStringList{"20240601083500.mp4"} << 0 << "rear1.mp4" << "2024-06-01T06:34:50.000000Z" << true
            << -10.0 << 10.0
            << QStringList{
                   "[Gearframe RearSync] Rear creation_time: 2024-06-01T06:34:50.000000Z = 2024-06-01T06:34:50.000Z",
                   "[Gearframe RearSync] Front filename: 20240601083500.mp4 = 2024-06-01T06:35:00.000Z",
                   "[Gearframe RearSync] Front start (UTC): 1717223700, Rear start (UTC): 1717223690",
                   "[Gearframe RearSync] Offset: -10.0s (rear ahead of front by 10.0s)"};
        // Without the tag, detection stops at this warning and logs nothing after it.
        QTest::addRow("no creation_time")
            << QStringList{"20240601083500.mp4"} << 0 << "rear1.mp4" << QString() << false << 0.0 << 0.0
            << QStringList{"[Gearframe RearSync] warning: Could not read creation_time from rear video"};
        // The front time must lead the name. Letters before it make the parse fail, and this
        // happens after the rear creation_time has already been read and logged.
        QTest::addRow("front name without leading time")
            << QStringList{"GOPR20240601083500.mp4"} << 0 << "rear1.mp4" << "2024-06-01T06:35:10.000000Z" << false
            << 0.0 << 0.0
            << QStringList{
                   "[Gearframe RearSync] Rear creation_time: 2024-06-01T06:35:10.000000Z = 2024-06-01T06:35:10.000Z",
                   "[Gearframe RearSync] warning: Could not parse front filename timestamp: GOPR20240601083500.mp4"};
    }
    void autoDetect()
    {
        QFETCH(QStringList, fronts);
        QFETCH(int, selected);
        QFETCH(QString, rearName);
        QFETCH(QString, creationTime);
        QFETCH(bool, detected);
        QFETCH(double, offset);
        QFETCH(double, expectedTotal);
        QFETCH(QStringList, logs);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString rearPath = dir.filePath(rearName);
        // Extra ffmpeg arguments set the creation_time tag only when the row gives one.
        QStringList extra;
        if (!creationTime.isEmpty())
            extra << QStringLiteral("-metadata") << QStringLiteral("creation_time=") + creationTime;
        // The rear must be a real file because detection reads its creation_time; the fronts need
        // only names.
        QVERIFY(makeClip(rearPath, QStringLiteral("color=c=gray:s=64x36:r=5:d=1"), extra));

        ClipLibrary lib;
        // Front start times come from these names alone.
        lib.videos = clips(fronts);
        lib.activeVideoId = lib.videos.at(selected).id;
        // A nonzero starting adjustment. The expected totals hold only if the detected adjustment
        // replaces it rather than adding to it.
        lib.rearOffsetAdjust = 1.5;
        appendRearClips(lib, {makeVideoClip(rearPath)});

        // Created just before the call, so only this detection's lines are captured.
        LogCapture log;
        const RearAutoDetectOutcome outcome = autoDetectRearSync(lib);
        QCOMPARE(log.lines(QStringLiteral("[Gearframe RearSync]")), logs);
        // A failed detection must give the fixed no-result alert and no adjustment.
        if (!detected) {
            QCOMPARE(outcome.alert, QString::fromUtf8(REAR_DETECT_NO_RESULT_ALERT));
            QVERIFY(!outcome.rearOffsetAdjust);
            return;
        }
        QVERIFY(outcome.detection);
        QCOMPARE(outcome.detection->offset, offset);
        QVERIFY(outcome.rearOffsetAdjust);
        lib.rearOffsetAdjust = *outcome.rearOffsetAdjust;
        // Pairs again at the library's current time with the new adjustment, as playback would.
        const RearMatch match = pairRearClip(selectedClip(lib), lib.rearVideos, lib.videos, lib.currentTime);
        QCOMPARE(match.url, std::optional(lib.rearVideos.first().url));
        // Row 1: rear1 is segment 0 of the only front, so the pairing offset is 0 and the
        // adjustment is −10. Row 2: the names give 08:35:00 − 08:34:58 = 2, and creation_time puts
        // the rear 3 s after the front, so the adjustment is −3 − 2 = −5.
        QCOMPARE(totalRearOffset(match, lib.rearOffsetAdjust), expectedTotal);
        // The alert shows both start strings and the offset with one decimal.
        QCOMPARE(outcome.alert, QStringLiteral("Auto-detected rear sync!\n\nFront started: %1\nRear started: %2\nOffset: %3s")
                                    .arg(outcome.detection->frontStart, outcome.detection->rearStart)
                                    .arg(offset, 0, 'f', 1));
        // Characters 10–11 of the first front's name are its minutes. Under UTC+2 they are the
        // same in either zone, and they come from the first front even when the second is
        // selected.
        QVERIFY2(outcome.detection->frontStart.contains(fronts.at(0).mid(10, 2)),
                 qPrintable(outcome.detection->frontStart));
    }

    void autoDetectWithoutRearClips()
    {
        ClipLibrary lib;
        lib.videos = clips({"20240601083500.mp4"});
        // With no rear clips there is nothing to detect, which gives the same alert as a failed
        // detection.
        const RearAutoDetectOutcome outcome = autoDetectRearSync(lib);
        QCOMPARE(outcome.alert, QString::fromUtf8(REAR_DETECT_NO_RESULT_ALERT));
        QVERIFY(!outcome.rearOffsetAdjust);

        // Created after the first call, so only the failure handler's line is captured.
        LogCapture log;
        // The error text only goes to the log; the returned alert is the fixed unavailable text.
        QCOMPARE(rearAutoDetectFailed(QStringLiteral("worker unavailable")),
                 QString::fromUtf8(REAR_DETECT_UNAVAILABLE_ALERT));
        // Unfiltered, so exactly one line may be logged.
        QCOMPARE(log.lines(), QStringList{"[Gearframe] warning: Auto-detect rear sync failed: worker unavailable"});
    }
};

QTEST_GUILESS_MAIN(TestVideoRear)
#include "tst_video_rear.moc"
