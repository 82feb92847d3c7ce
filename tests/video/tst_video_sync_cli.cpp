// `gearframe-cli sync` as a script would call it: clips in library order, the timestamp and the
// content Auto Sync, rear pairing, and refusals of bad input. Runs with TZ=UTC-2.
#include "ClipMaker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    // Stays −1, with json left empty, when the process does not finish within the wait.
    int exitCode = -1;
    QJsonObject json;
    QByteArray errors;
};

Run runSync(const QStringList &args)
{
    QProcess cli;
    cli.start(QStringLiteral(GEARFRAME_BIN_DIR "/gearframe-cli"), QStringList{QStringLiteral("sync")} + args);
    Run run;
    // 60 s leaves room for the scans done by --auto-sync.
    if (!cli.waitForFinished(60000))
        return run;
    run.exitCode = cli.exitCode();
    // Anything on stdout that is not a JSON object gives an empty object, which badInput relies
    // on.
    run.json = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    // Log lines arrive here; autoSyncOnFirstClip searches them for the scan result.
    run.errors = cli.readAllStandardError();
    return run;
}

// Grey, then from 10.25 s on flipping between black and white every half second.
const QString movesAt10 = QStringLiteral(
    "color=c=gray:s=160x90:r=4:d=14,format=yuv420p,"
    "geq=lum='if(gte(T,10.25),if(mod(floor(2*T),2),235,16),128)':cb=128:cr=128");

} // namespace

class TestVideoSyncCli : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Two clips with the same content whose names put them three minutes apart.
        QVERIFY(makeClip(m_dir.filePath("20240601083000.mp4"), movesAt10));
        QVERIFY(makeClip(m_dir.filePath("20240601083300.mp4"), movesAt10));
        // A rear with no time in its name, so it is paired by 30 s segments.
        QVERIFY(makeClip(m_dir.filePath("rear.mp4"), QStringLiteral("color=c=red:s=64x36:r=5:d=2")));
        // The ride starts at 06:29:50 UTC (08:29:50 local) and holds 20 km/h from 20 s on.
        QFile gpx(m_dir.filePath("ride.gpx"));
        QVERIFY(gpx.open(QIODevice::WriteOnly));
        QByteArray points;
        for (int i = 0; i <= 60; i += 2) {
            // From 20 s on, each point lies (i − 20) × 20/3.6 metres further north, which is 20
            // km/h, turned into degrees at about 111 195 m per degree of latitude.
            const double lat = 52.0 + (i < 20 ? 0.0 : (i - 20) * 20.0 / 3.6 / 111195.0);
            points += QStringLiteral("<trkpt lat=\"%1\" lon=\"4.0\"><time>%2</time></trkpt>\n")
                          .arg(lat, 0, 'f', 7)
                          .arg(QDateTime(QDate(2024, 6, 1), QTime(6, 29, 50), Qt::UTC).addSecs(i).toString(Qt::ISODate))
                          .toUtf8();
        }
        gpx.write("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" "
                  "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n"
                  + points + "</trkseg></trk></gpx>\n");
        gpx.close();
    }

    void timestampsAndRear()
    {
        // The videos are given newest first; the report must list them by recording time.
        const Run run = runSync({"--video", m_dir.filePath("20240601083300.mp4"), "--video",
                                 m_dir.filePath("20240601083000.mp4"), "--rear", m_dir.filePath("rear.mp4"),
                                 "--ride", m_dir.filePath("ride.gpx")});
        QVERIFY2(run.exitCode == 0, run.errors.constData());
        const QJsonArray clips = run.json.value("clips").toArray();
        QCOMPARE(clips.size(), 2);
        QCOMPARE(clips.at(0)["name"].toString(), QStringLiteral("20240601083000.mp4"));
        QCOMPARE(clips.at(1)["name"].toString(), QStringLiteral("20240601083300.mp4"));
        // Unix seconds of 08:30:00 local, which is 06:30:00 UTC.
        QCOMPARE(clips.at(0)["recordingTime"].toDouble(), 1717223400.0);
        QCOMPARE(clips.at(1)["offsetFromFirst"].toDouble(), 180.0);
        QCOMPARE(qRound(clips.at(0)["duration"].toDouble()), 14);
        // The first clip starts 10 s after the ride's start at 08:29:50 local.
        QCOMPARE(run.json["timestampSync"]["baseSyncOffset"].toDouble(), 10.0);
        QCOMPARE(clips.at(0)["clipSyncOffset"].toDouble(), 10.0);
        // Each clip's offset is the base plus its offsetFromFirst: 10 + 180.
        QCOMPARE(clips.at(1)["clipSyncOffset"].toDouble(), 190.0);
        // One rear clip without a time in its name: 30-second segments, the last running on.
        QCOMPARE(clips.at(1)["rear"]["name"].toString(), QStringLiteral("rear.mp4"));
        // The rear is segment 0, counted from the first clip's start. The second clip starts 180 s
        // later, so the rear time is its front time plus 180.
        QCOMPARE(clips.at(1)["rear"]["timeOffset"].toDouble(), 180.0);
        // There is no autoSync block without --auto-sync.
        QVERIFY(!run.json.contains("autoSync"));
    }

    void autoSyncOnFirstClip()
    {
        const Run run = runSync({"--video", m_dir.filePath("20240601083300.mp4"), "--video",
                                 m_dir.filePath("20240601083000.mp4"), "--ride", m_dir.filePath("ride.gpx"),
                                 "--auto-sync"});
        QVERIFY2(run.exitCode == 0, run.errors.constData());
        const QJsonObject autoSync = run.json["autoSync"].toObject();
        // Motion start is read from the first clip in library order, the 08:30:00 one.
        QCOMPARE(autoSync["videoStart"].toDouble(), 10.0);
        // How speeds are derived from GPX positions is the ride import's business; the ride
        // starts moving around 20 s whatever the smoothing.
        const double rideStart = autoSync["rideStart"].toDouble();
        QVERIFY2(rideStart >= 16.0 && rideStart <= 22.0, qPrintable(QString::number(rideStart)));
        // The base offset is ride start minus video start.
        QCOMPARE(autoSync["baseSyncOffset"].toDouble(), rideStart - 10.0);
        // The second clip adds its 180 s offsetFromFirst to the base.
        QCOMPARE(run.json["clips"][1]["clipSyncOffset"].toDouble(), rideStart - 10.0 + 180.0);
        QVERIFY(run.errors.contains("[Gearframe AutoSync] Video motion start detected at: 10.0s"));
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addRow("no video") << QStringList{};
        QTest::addRow("missing file") << QStringList{"--video", "/nonexistent/clip.mp4"};
        QTest::addRow("not a video") << QStringList{"--video", "RIDE"};
        QTest::addRow("auto-sync without ride") << QStringList{"--video", "CLIP", "--auto-sync"};
        QTest::addRow("unknown option") << QStringList{"--video", "CLIP", "--fast"};
        QTest::addRow("option without file") << QStringList{"--video"};
    }
    void badInput()
    {
        QFETCH(QStringList, args);
        // RIDE and CLIP become files made in initTestCase, so those rows fail for the reason they
        // name and not for a missing path.
        args.replaceInStrings(QStringLiteral("RIDE"), m_dir.filePath("ride.gpx"));
        args.replaceInStrings(QStringLiteral("CLIP"), m_dir.filePath("20240601083000.mp4"));
        const Run run = runSync(args);
        // Every refusal must exit with code 2 and write no JSON to stdout.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.json.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVideoSyncCli)
#include "tst_video_sync_cli.moc"
