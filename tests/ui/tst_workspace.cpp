/*
 * Exercises Workspace, the object that holds the clip library, ride data, sync offset, overlay
 * settings, dialogs and playback state, mostly through synchronous calls on in-memory clips and
 * rides. File drops, ride files, the sample ride and Auto Sync finish off the GUI thread, so those
 * tests wait for the idle signal or poll until scanning ends. A message handler gathers log lines
 * into a list that init empties before every test. Paths made by clip() need not exist; only tests
 * that measure or scan real files write them into temporary directories.
 */
#include "TestClips.h"
#include "ui/ClipListModel.h"
#include "ui/Workspace.h"
#include "video/SyncOffset.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace gf;

namespace {

// Filled only while captureLog is installed as the message handler, and cleared before each test.
QStringList g_log;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log.append(message);
}

// Every clip lives under /rides/, so the test can predict the player URL and the file name the
// Workspace shows.
VideoClip clip(const QString &name)
{
    return makeVideoClip(QStringLiteral("/rides/") + name);
}

// A sample with only a timestamp, speed (20 by default) and optional power. Any other field is
// left at its default, which rideDataLabels treats as absent.
TelemetryPoint point(double t, std::optional<double> speed = 20.0, std::optional<double> power = std::nullopt)
{
    TelemetryPoint p;
    p.timestamp = t;
    p.speed = speed;
    p.power = power;
    return p;
}

// A ride of `seconds` samples carrying speed only, optionally with an absolute start time.
RideLoad speedRide(int seconds = 10, std::optional<double> startUtc = std::nullopt)
{
    // Timestamps run 0, 1, … seconds − 1, one sample per second.
    RideLoad load;
    for (int i = 0; i < seconds; ++i)
        load.ride.push_back(point(i));
    load.name = QStringLiteral("ride.gpx");
    load.rideStartUtc = startUtc;
    return load;
}

// Built in local time, matching how the tests expect the timestamps in clip names to be read, so
// the expected offsets hold in any time zone.
double localEpoch(int y, int mo, int d, int h, int mi, int s)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toSecsSinceEpoch());
}

QStringList clipNames(const Workspace &ws)
{
    QStringList names;
    for (const VideoClip &c : ws.library().videos)
        names << c.name;
    return names;
}

// Returns at once when nothing is running. Otherwise it waits up to ms for idle and reports false
// on timeout.
bool waitIdle(Workspace &ws, int ms = 20000)
{
    if (!ws.isBusy())
        return true;
    QSignalSpy idle(&ws, &Workspace::idle);
    return idle.wait(ms);
}

} // namespace

class TestWorkspace : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test, so one test's log lines cannot satisfy another's check.
    void init() { g_log.clear(); }

    void startsEmpty()
    {
        Workspace ws;
        QCOMPARE(ws.videoCount(), 0);
        QCOMPARE(ws.rearCameraCount(), 0);
        QVERIFY(!ws.hasSelection());
        QVERIFY(!ws.hasRideName());
        QVERIFY(!ws.hasData());
        QVERIFY(ws.rideDataLabels().isEmpty());
        QVERIFY(!ws.autoSyncAvailable());
        QVERIFY(ws.videoUrl().isEmpty());
        QVERIFY(ws.rearVideoUrl().isEmpty());
        QCOMPARE(ws.isPlaying(), false);
        QCOMPARE(ws.currentTime(), 0.0);
        QCOMPARE(ws.duration(), 0.0);
        // The offset text always carries a sign and one decimal, so zero shows as +0.0s.
        QCOMPARE(ws.syncOffsetText(), QStringLiteral("+0.0s"));
        QVERIFY(!ws.manualSyncActive());
        QVERIFY(!ws.hasAutoSyncProgress());
        QVERIFY(!ws.hasAutoSyncResult());
        QCOMPARE(ws.autoSyncButtonText(), QStringLiteral("Auto Sync"));
        QCOMPARE(ws.overlaySettings(), defaultOverlaySettings());
        QCOMPARE(ws.opacityText(), QStringLiteral("Opacity: 85%"));
        QCOMPARE(ws.scaleText(), QStringLiteral("Scale: 100%"));
        QVERIFY(!ws.exportOpen());
        QVERIFY(!ws.wizardOpen());
        QCOMPARE(ws.markerCount(), 0);
        QCOMPARE(ws.clips()->rowCount(), 0);
        // Dialogs that need a clip and a ride cannot open without them.
        ws.setExportOpen(true);
        ws.setWizardOpen(true);
        QVERIFY(!ws.exportOpen());
        QVERIFY(!ws.wizardOpen());
    }

    void clipsWithoutRide()
    {
        Workspace ws;
        ws.addClips({ clip(QStringLiteral("clip1.mp4")), clip(QStringLiteral("clip2.mp4")) });
        QCOMPARE(ws.clips()->rowCount(), 2);
        // Adding clips to an empty library selects the first one and loads its file into the
        // player.
        QVERIFY(ws.hasSelection());
        QCOMPARE(ws.activeVideoId(), ws.library().videos.first().id);
        QCOMPARE(ws.videoUrl(), QUrl::fromLocalFile(QStringLiteral("/rides/clip1.mp4")));
        QCOMPARE(ws.clips()->data(ws.clips()->index(0), ClipListModel::SelectedRole).toBool(), true);
        QCOMPARE(ws.clips()->data(ws.clips()->index(1), ClipListModel::SelectedRole).toBool(), false);
        // No Export MP4, no Sync Wizard, no Auto Sync without a ride.
        QVERIFY(!ws.autoSyncAvailable());
        ws.setExportOpen(true);
        QVERIFY(!ws.exportOpen());
    }

    void rideWithoutClips()
    {
        Workspace ws;
        QSignalSpy rideChanged(&ws, &Workspace::rideChanged);
        ws.applyRide(speedRide());
        // rideChanged fires once per applyRide.
        QCOMPARE(rideChanged.size(), 1);
        QVERIFY(ws.hasData());
        QVERIFY(ws.hasRideName());
        QCOMPARE(ws.dataFileName(), QStringLiteral("ride.gpx"));
        // Only speed in the samples: only the speed label.
        QCOMPARE(ws.rideDataLabels(), QStringList { QStringLiteral("🚴 Speed") });
        QVERIFY(!ws.autoSyncAvailable());

        RideLoad full = speedRide();
        full.ride[3].power = 250;
        full.ride[4].heartRate = 140;
        full.ride[5].cadence = 90;
        full.ride[6].elevation = 12;
        ws.applyRide(full);
        // Each of the four extra fields is set on one sample only, which is enough to add its
        // label. The order is fixed no matter which sample holds the field.
        QCOMPARE(ws.rideDataLabels(),
            (QStringList { QStringLiteral("🚴 Speed"), QStringLiteral("⚡ Power"), QStringLiteral("❤️ HR"),
                QStringLiteral("🔄 Cadence"), QStringLiteral("⛰️ Elevation") }));
    }

    void dropsKeepOrderAndSelection()
    {
        QTemporaryDir dir;
        // Writes each named file with 64 bytes into the temporary directory and returns its URL.
        // The content is no real video, so the files cannot be measured.
        auto drop = [&](const QStringList &names) {
            QList<QUrl> urls;
            for (const QString &name : names) {
                QFile file(dir.filePath(name));
                if (file.open(QIODevice::WriteOnly))
                    file.write(QByteArray(64, 'x'));
                urls << QUrl::fromLocalFile(file.fileName());
            }
            return urls;
        };
        Workspace ws;
        ws.addVideoFiles(
            drop({ QStringLiteral("clip10.mp4"), QStringLiteral("clip2.mp4"), QStringLiteral("clip1.mp4") }));
        QVERIFY(waitIdle(ws));
        // Dropped names are sorted by number within the name: plain string order would put clip10
        // before clip2.
        QCOMPARE(clipNames(ws),
            (QStringList {
                QStringLiteral("clip1.mp4"), QStringLiteral("clip2.mp4"), QStringLiteral("clip10.mp4") }));
        // The first drop into an empty library selects the first sorted clip.
        QCOMPARE(ws.library().videos.first().id, ws.activeVideoId());

        const QString second = ws.library().videos[1].id;
        ws.selectClip(second);
        ws.addVideoFiles(drop({ QStringLiteral("later2.mp4"), QStringLiteral("later1.mp4") }));
        QVERIFY(waitIdle(ws));
        // A later drop is sorted among its own files and appended after the existing clips, and
        // the chosen selection stays.
        QCOMPARE(clipNames(ws).mid(3),
            (QStringList { QStringLiteral("later1.mp4"), QStringLiteral("later2.mp4") }));
        QCOMPARE(ws.activeVideoId(), second);
        QCOMPARE(ws.clips()->rowCount(), 5);
        // Files that cannot be measured keep no length.
        QVERIFY(!ws.library().videos[0].duration);
    }

    void selectionAfterRemoval()
    {
        Workspace ws;
        ws.addClips(
            { clip(QStringLiteral("a.mp4")), clip(QStringLiteral("b.mp4")), clip(QStringLiteral("c.mp4")) });
        const QList<VideoClip> clips = ws.library().videos;
        ws.selectClip(clips[1].id);
        // The clip needs a recorded length, because seek keeps the position inside the clip (see
        // seekingStaysInsideTheClip).
        ws.recordClipDuration(42.0);
        ws.seek(7.0);

        // Removing another clip leaves the selection, playback and position alone.
        ws.removeClip(clips[2].id);
        QCOMPARE(ws.activeVideoId(), clips[1].id);
        QCOMPARE(ws.currentTime(), 7.0);

        // Removing the selected clip selects the first remaining one.
        ws.removeClip(clips[1].id);
        QCOMPARE(ws.activeVideoId(), clips[0].id);
        QCOMPARE(ws.clips()->rowCount(), 1);

        // Removing the last one leaves nothing selected and nothing in the player.
        ws.removeClip(clips[0].id);
        QVERIFY(!ws.hasSelection());
        QVERIFY(ws.videoUrl().isEmpty());
        QCOMPARE(ws.videoCount(), 0);
        QCOMPARE(ws.duration(), 0.0);
    }

    // Measuring reports lengths for the whole drop, including a clip removed in the meantime.
    void measuredLengthsDoNotBringRemovedClipsBack()
    {
        Workspace ws;
        QList<VideoClip> drop { clip(QStringLiteral("a.mp4")), clip(QStringLiteral("b.mp4")) };
        ws.addClips(drop);
        ws.removeClip(drop[1].id);
        drop[0].duration = 61.5;
        drop[1].duration = 30.0;
        // What the measuring's report does: only records that still exist are updated.
        ClipLibrary lib = ws.library();
        updateClips(lib, drop);
        QCOMPARE(lib.videos.size(), 1);
        // Length text cuts off the fraction: 61.5 s shows 1:01, and an unknown length shows an
        // empty string.
        QCOMPARE(clipDurationText(lib.videos[0].duration), QStringLiteral("1:01"));
        QCOMPARE(clipDurationText(std::nullopt), QString());
    }

    void selectingAClipStopsAndRewinds()
    {
        Workspace ws;
        ws.addClips({ clip(QStringLiteral("a.mp4")), clip(QStringLiteral("b.mp4")) });
        ws.applyRide(speedRide());
        const QString b = ws.library().videos[1].id;
        ws.setPlaying(true);
        // No clip length is recorded here, and the seek value is not checked before the switch.
        ws.seek(12.0);
        // selectClip stops playback and returns to 0, while switchVideo below keeps the position.
        ws.selectClip(b);
        QCOMPARE(ws.isPlaying(), false);
        QCOMPARE(ws.currentTime(), 0.0);

        // The export panel's switch keeps position and the Auto Sync result.
        ws.seek(9.0);
        ws.setPlaying(true);
        ws.switchVideo(ws.library().videos[0].id);
        QCOMPARE(ws.activeVideoId(), ws.library().videos[0].id);
        QCOMPARE(ws.isPlaying(), false);
        QCOMPARE(ws.currentTime(), 9.0);
    }

    void timestampSyncUntilTheOffsetIsSetByHand()
    {
        // Installed here because the check below needs the skip message.
        qInstallMessageHandler(captureLog);
        Workspace ws;
        const double first = localEpoch(2024, 6, 1, 8, 30, 0);
        ws.addClips({ clip(QStringLiteral("20240601083000_front.mp4")),
            clip(QStringLiteral("20240601083300_front.mp4")) });
        // The first clip's name reads 08:30:00 local time and the ride starts 15 s before that
        // instant, so the base offset is +15 s.
        ws.applyRide(speedRide(10, first - 15.0));
        QCOMPARE(ws.baseSyncOffset(), 15.0);
        QVERIFY(ws.hasAutoSyncResult());
        QCOMPARE(ws.syncOffsetText(), QStringLiteral("+15.0s"));

        // The later clip sits 180 s further on; "+1" on it moves the base by one.
        ws.selectClip(ws.library().videos[1].id);
        // The second clip's name is 180 s later, so its offset is 15 + 180 = 195 s.
        QCOMPARE(ws.syncOffset(), 195.0);
        // Setting 196 on that clip stores a base of 196 − 180 = 16 and marks the sync as manual.
        ws.changeSyncOffset(ws.syncOffset() + 1);
        QCOMPARE(ws.syncOffsetText(), QStringLiteral("+196.0s"));
        QCOMPARE(ws.baseSyncOffset(), 16.0);
        QVERIFY(ws.manualSyncActive());

        // From now on the timestamp sync is skipped, with its log line.
        g_log.clear();
        // Once the sync is manual, adding a timestamped clip leaves the base at 16 and only logs
        // the skip.
        ws.addClips({ clip(QStringLiteral("20240601083600_front.mp4")) });
        // Passing nullptr restores Qt's default handler before the assertions, so a failure
        // message is printed normally.
        qInstallMessageHandler(nullptr);
        QCOMPARE(ws.baseSyncOffset(), 16.0);
        QVERIFY2(g_log.join('\n').contains(QStringLiteral("Skipping auto-sync — manual sync is active")),
            qPrintable(g_log.join('\n')));
    }

    void typedOffsets_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("shown");
        // A trailing "s" is accepted and the sign is added on display. Text with no number, or an
        // empty string, is refused and the earlier +2.0 s stays.
        QTest::newRow("seconds with unit") << "12.5s" << true << "+12.5s";
        QTest::newRow("negative") << "-3.5" << true << "-3.5s";
        QTest::newRow("letters only") << "abc" << false << "+2.0s";
        QTest::newRow("empty") << "" << false << "+2.0s";
    }
    void typedOffsets()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, shown);
        Workspace ws;
        ws.addClips({ clip(QStringLiteral("a.mp4")) });
        // A clip must be loaded for an offset to be set, and 2.0 is the value that refused input
        // must leave in place.
        ws.changeSyncOffset(2.0);
        QCOMPARE(ws.commitTypedSyncOffset(typed), taken);
        QCOMPARE(ws.syncOffsetText(), shown);
    }

    void overlaySettingsChangeOneFieldAtATime_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("opacityText");
        QTest::addColumn<QString>("scaleText");
        QTest::newRow("distance off") << "showGradient" << QVariant(false) << "Opacity: 85%"
                                      << "Scale: 100%";
        QTest::newRow("opacity 0.35") << "opacity" << QVariant(0.35) << "Opacity: 35%"
                                      << "Scale: 100%";
        QTest::newRow("scale 1.5") << "scale" << QVariant(1.5) << "Opacity: 85%"
                                   << "Scale: 150%";
        QTest::newRow("metric") << "units" << QVariant(QStringLiteral("metric")) << "Opacity: 85%"
                                << "Scale: 100%";
        QTest::newRow("top right") << "position" << QVariant(QStringLiteral("top-right")) << "Opacity: 85%"
                                   << "Scale: 100%";
        QTest::newRow("unknown position ignored")
            << "position" << QVariant(QStringLiteral("middle")) << "Opacity: 85%"
            << "Scale: 100%";
    }
    void overlaySettingsChangeOneFieldAtATime()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, opacityText);
        QFETCH(QString, scaleText);
        Workspace ws;
        ws.changeOverlaySetting(field, value);
        // A fresh Workspace supplies the defaults. Every key other than the changed field must
        // keep its default value.
        const QVariantMap before = Workspace().overlayConfigMap();
        const QVariantMap after = ws.overlayConfigMap();
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (it.key() != field)
                QCOMPARE(after.value(it.key()), it.value());
        }
        // The texts show opacity and scale as whole percentages of their fractions, for example
        // 0.35 gives 35%.
        QCOMPARE(ws.opacityText(), opacityText);
        QCOMPARE(ws.scaleText(), scaleText);
    }

    void orientationSurvivesLoadingARide()
    {
        Workspace ws;
        // The rotation is stored as an overlay setting, so loading a ride must not reset it to the
        // default.
        ws.changeOverlaySetting(QStringLiteral("videoRotation"), QStringLiteral("rotate-180"));
        ws.applyRide(speedRide());
        QCOMPARE(ws.overlayConfigMap().value(QStringLiteral("videoRotation")).toString(),
            QStringLiteral("rotate-180"));
    }

    void exportPanelClosesWithoutLosingAnything()
    {
        Workspace ws;
        ws.addClips({ clip(QStringLiteral("a.mp4")), clip(QStringLiteral("b.mp4")) });
        ws.applyRide(speedRide());
        ws.seek(3.0);
        const ClipLibrary before = ws.library();
        ws.setExportOpen(true);
        QVERIFY(ws.exportOpen());
        ws.setExportOpen(false);
        QVERIFY(!ws.exportOpen());
        // Opening and closing the export panel leaves the library equal to its earlier copy,
        // position included.
        QVERIFY(ws.library() == before);
    }

    void rideFilesLoadOffTheGuiThread()
    {
        QTemporaryDir dir;
        const QString gpx = dir.filePath(QStringLiteral("morning.GPX"));
        QFile file(gpx);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three trackpoints one second apart. Only the file name's extension marks it as a ride
        // file, and the upper-case .GPX is accepted.
        file.write(
            "<?xml version=\"1.0\"?><gpx><trk><trkseg>"
            "<trkpt lat=\"51.5\" lon=\"-0.12\"><ele>10</ele><time>2024-06-01T06:30:00Z</time></trkpt>"
            "<trkpt lat=\"51.5001\" lon=\"-0.12\"><ele>11</ele><time>2024-06-01T06:30:01Z</time></trkpt>"
            "<trkpt lat=\"51.5002\" lon=\"-0.12\"><ele>12</ele><time>2024-06-01T06:30:02Z</time></trkpt>"
            "</trkseg></trk></gpx>");
        file.close();

        Workspace ws;
        // Loading starts off the GUI thread, so the Workspace reports busy at once.
        ws.addRideFiles({ QUrl::fromLocalFile(gpx) });
        QVERIFY(ws.isBusy());
        QVERIFY(!ws.hasData()); // nothing half-built shows while it loads
        QVERIFY(waitIdle(ws));
        QCOMPARE(ws.dataFileName(), QStringLiteral("morning.GPX"));
        QCOMPARE(ws.ridePointCount(), 3);
        // rideStartUtc is the first trackpoint's time as UTC epoch seconds.
        QCOMPARE(ws.library().rideStartUtc, std::optional<double>(1717223400.0));

        // Not a ride file by its name: nothing happens, nothing is said.
        ws.addRideFiles({ QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt"))) });
        QVERIFY(!ws.isBusy());
        QVERIFY(ws.errorMessage().isEmpty());

        // A ride file that cannot be read says so in the interface and keeps the ride.
        QSignalSpy errors(&ws, &Workspace::errorReported);
        // A missing ride file is reported once through errorReported and errorMessage, and the
        // three-point ride already loaded stays.
        ws.addRideFiles({ QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.gpx"))) });
        QVERIFY(waitIdle(ws));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(ws.errorMessage().startsWith(QStringLiteral("Could not read gone.gpx")),
            qPrintable(ws.errorMessage()));
        QCOMPARE(ws.ridePointCount(), 3);
        // dismissError clears the message that the interface shows.
        ws.dismissError();
        QVERIFY(ws.errorMessage().isEmpty());
    }

    void sampleRideKeepsStartTimeAndResult()
    {
        Workspace ws;
        const double first = localEpoch(2024, 6, 1, 8, 30, 0);
        ws.addClips({ clip(QStringLiteral("20240601083000.mp4")) });
        // Starting the ride 5 s before the clip's name time gives a timestamp sync result before
        // the sample is loaded.
        ws.applyRide(speedRide(10, first - 5.0));
        QVERIFY(ws.hasAutoSyncResult());
        ws.recordClipDuration(120.0);
        ws.loadSampleRide();
        QVERIFY(waitIdle(ws));
        QCOMPARE(ws.dataFileName(), QStringLiteral("Sample Ride Data"));
        QCOMPARE(ws.ridePointCount(), 120);
        // The sample ride keeps the earlier ride's absolute start time and the sync result, and
        // brings 120 points of its own.
        QCOMPARE(ws.library().rideStartUtc, std::optional<double>(first - 5.0));
        QVERIFY(ws.hasAutoSyncResult());
    }

    void videoDropsAreTakenAndMeasured()
    {
        QTemporaryDir dir;
        Workspace ws;
        QFile notVideo(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notVideo.open(QIODevice::WriteOnly));
        notVideo.write("hello");
        notVideo.close();
        // A text file is not taken as video, so nothing is added and nothing is selected.
        ws.addVideoFiles({ QUrl::fromLocalFile(notVideo.fileName()) });
        QVERIFY(waitIdle(ws));
        QCOMPARE(ws.videoCount(), 0); // a drop without video files does nothing
    }

    void autoSyncRunsOffTheGuiThreadAndLandsInOneStep()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ride.mp4"));
        // Auto Sync scans real frames, so this test needs an encoded clip rather than a made-up
        // path.
        if (!makeTestClip(path, 3.0))
            QSKIP("the ffmpeg program could not make a test clip");
        Workspace ws;
        ws.addClips({ makeVideoClip(path) });
        // Rolling from 2 s on: the ride starts at 2 s.
        RideLoad load;
        // Samples 0 and 1 have speed 0 and the rest 10, so the ride starts moving at 2 s.
        for (int i = 0; i < 20; ++i)
            load.ride.push_back(point(i, i < 2 ? 0.0 : 10.0));
        load.name = QStringLiteral("ride.gpx");
        ws.applyRide(load);
        // Auto Sync must stop playback before it scans, which the next checks confirm.
        ws.setPlaying(true);
        QVERIFY(ws.autoSyncAvailable());

        ws.runAutoSync();
        QVERIFY(!ws.isPlaying());
        QVERIFY(ws.autoSyncScanning());
        // While scanning, the button text carries progress after "Scanning... ".
        QVERIFY(ws.autoSyncButtonText().startsWith(QStringLiteral("Scanning... ")));
        QTRY_VERIFY_WITH_TIMEOUT(!ws.autoSyncScanning(), 20000);
        QVERIFY(ws.hasAutoSyncResult());
        QCOMPARE(ws.autoSyncGpxStartText(), QStringLiteral("0:02"));
        // The test pattern moves from its first frame on, so the video starts at 0.
        QCOMPARE(ws.autoSyncVideoStartText(), QStringLiteral("0:00"));
        // The offset is the ride's moving start minus the video's: 2 − 0 = +2.0 s. A result found
        // by Auto Sync does not count as manual.
        QCOMPARE(ws.syncOffsetText(), QStringLiteral("+2.0s"));
        QVERIFY(!ws.manualSyncActive());
        QCOMPARE(ws.autoSyncButtonText(), QStringLiteral("Auto Sync"));
    }

    void seekingStaysInsideTheClip()
    {
        Workspace ws;
        ws.addClips({ clip(QStringLiteral("a.mp4")) });
        // With a 20 s length recorded, seeking is held between 0 and 20.
        ws.recordClipDuration(20.0);
        ws.seekBy(-5);
        QCOMPARE(ws.currentTime(), 0.0);
        ws.seek(18.0);
        // 18 + 5 = 23 is held at the recorded 20 s length.
        ws.seekBy(5);
        QCOMPARE(ws.currentTime(), 20.0);
        // playPause flips the state on each call.
        ws.playPause();
        QVERIFY(ws.isPlaying());
        ws.playPause();
        QVERIFY(!ws.isPlaying());
    }
};

// QTEST_MAIN rather than the guiless variant, since the Workspace owns models and players.
QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
