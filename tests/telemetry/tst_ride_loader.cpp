/*
 * Tests for ride loading: mapping file names to a ride file kind, parsing raw bytes into a
 * RideLoad, falling back to generated sample telemetry, reading files from disk with their error
 * cases, and the sample generator's formulas. Parsing tests pass bytes straight to loadRideData,
 * taken from fixture files, inline XML or testing::makeFit, while loadRideFile adds the
 * file-system checks on top. Several tests pin exact log lines with ignoreMessage, so changing any
 * of that message text breaks them.
 */
#include "RideFileBuilder.h"
#include "telemetry/RideLimits.h"
#include "telemetry/RideLoader.h"
#include "telemetry/SampleTelemetry.h"

#include <QtTest>

#include <cmath>

using namespace gf;

namespace {

// Reads a file from the telemetry fixtures directory; a file that cannot be opened yields empty
// bytes instead of failing here.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(GEARFRAME_FIXTURES_DIR "/telemetry/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRideLoader : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind"); // -1: not a ride file
        QTest::newRow("gpx") << "ride.gpx" << int(RideFileKind::Gpx);
        QTest::newRow("upper case") << "RIDE.GPX" << int(RideFileKind::Gpx);
        // Only the last extension counts, so ride.fit.tcx is TCX.
        QTest::newRow("last part counts") << "ride.fit.tcx" << int(RideFileKind::Tcx);
        // The extension match ignores case, as .Fit and .GPX show.
        QTest::newRow("fit") << "2024-05-01.Fit" << int(RideFileKind::Fit);
        QTest::newRow("video") << "ride.mp4" << -1;
        QTest::newRow("no extension") << "gpx" << -1;
        // A trailing dot leaves an empty last extension, which maps to no kind.
        QTest::newRow("trailing dot") << "ride.gpx." << -1;
    }
    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        const std::optional<RideFileKind> got = rideFileKind(name);
        // An absent kind maps to -1, so one int column covers both outcomes.
        QCOMPARE(got ? int(*got) : -1, kind);
    }

    void gpxFileWithLogLines()
    {
        // ignoreMessage both hides and requires each listed info line; a listed message that never
        // appears fails the test.
        QTest::ignoreMessage(QtInfoMsg, "GPX absolute start time (UTC): 1717308900 = 2024-06-02T06:15:00.000Z");
        QTest::ignoreMessage(QtInfoMsg, "GPX loaded: 8 points, timeRange=[0, 14]");
        QTest::ignoreMessage(QtInfoMsg, "GPX max power: 655W at telemetry time 8s");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^GPX max speed: \\d+\\.\\d km/h at telemetry time \\d+s$"));
        // Any warning at all during the load fails the test.
        QTest::failOnWarning(QRegularExpression("."));
        const RideLoad load = loadRideData(fixture("garmin-style.gpx"), "garmin-style.gpx", RideFileKind::Gpx);
        QCOMPARE(load.name, QStringLiteral("garmin-style.gpx"));
        QVERIFY(!load.sampleData);
        QVERIFY(load.setsRideStartUtc);
        QCOMPARE(load.rideStartUtc, 1717308900.0);
        QCOMPARE(load.ride.size(), 8u);
    }

    void fractionalStartTimeIsLoggedExactly()
    {
        // A one-point track whose time has a fraction of a second, so the start must keep its .25
        // s rather than be cut to whole seconds.
        const QByteArray gpx = "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><time>2024-05-01T07:30:00.250Z</time>"
                               "</trkpt></trkseg></trk></gpx>";
        QTest::ignoreMessage(QtInfoMsg, "GPX absolute start time (UTC): 1714548600.25 = 2024-05-01T07:30:00.250Z");
        QTest::ignoreMessage(QtInfoMsg, "GPX loaded: 1 points, timeRange=[0, 0]");
        QTest::ignoreMessage(QtInfoMsg, "GPX max power: 0W at telemetry time 0s");
        QTest::ignoreMessage(QtInfoMsg, "GPX max speed: 0.0 km/h at telemetry time 0s");
        QCOMPARE(loadRideData(gpx, "a.gpx", RideFileKind::Gpx).rideStartUtc, 1714548600.25);
    }

    void filesWithoutPointsBecomeSampleData_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("videoDuration");
        // The sample ride has one point per second of video, rounded up (12.5 gives 13), or 3600
        // points when the duration is 0 or NaN.
        QTest::addColumn<int>("points");
        QTest::newRow("not XML") << QByteArray("garbage") << "ride.gpx" << int(RideFileKind::Gpx) << 0.0 << 3600;
        QTest::newRow("no track point, video loaded")
            << QByteArray("<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>") << "ride.gpx" << int(RideFileKind::Gpx) << 12.5 << 13;
        QTest::newRow("TCX without trackpoints") << QByteArray("<TrainingCenterDatabase/>") << "ride.tcx"
                                                 << int(RideFileKind::Tcx) << 90.0 << 90;
        QTest::newRow("FIT of another kind") << QByteArray("\x0E\x10\x00\x00\x00\x00\x00\x00.GPX\x00\x00", 14)
                                             << "ride.fit" << int(RideFileKind::Fit) << 0.0 << 3600;
        QTest::newRow("unknown video length") << QByteArray() << "ride.gpx" << int(RideFileKind::Gpx)
                                              << std::nan("") << 3600;
    }
    void filesWithoutPointsBecomeSampleData()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(double, videoDuration);
        QFETCH(int, points);
        QTest::ignoreMessage(QtInfoMsg, "No data parsed, generating sample telemetry data");
        // With no parsed start, the start time is logged as null on both sides.
        QTest::ignoreMessage(QtInfoMsg, "GPX absolute start time (UTC): null = null");
        const RideLoad load = loadRideData(content, name, RideFileKind(kind), videoDuration);
        QCOMPARE(load.name, name + QStringLiteral(" (sample data)"));
        QVERIFY(load.sampleData);
        // setsRideStartUtc stays true for a file load even when it falls back to sample data; only
        // loadSampleRide leaves it false.
        QVERIFY(load.setsRideStartUtc);
        QCOMPARE(load.rideStartUtc, std::nullopt);
        QCOMPARE(int(load.ride.size()), points);
    }

    void fitAndTcxSetTheStartTime()
    {
        const RideLoad fit = loadRideData(testing::makeFit(20), "ride.fit", RideFileKind::Fit);
        QVERIFY(!fit.sampleData);
        // The FIT start must equal the builder's GENERATED_START_UTC constant, and all 20 built
        // points must load.
        QCOMPARE(fit.rideStartUtc, testing::GENERATED_START_UTC);
        QCOMPARE(fit.ride.size(), 20u);
        const RideLoad tcx = loadRideData(fixture("ride.tcx"), "ride.tcx", RideFileKind::Tcx);
        // The TCX start is compared as whole seconds since the epoch, converted to double.
        QCOMPARE(tcx.rideStartUtc, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch() * 1.0);
        QCOMPARE(tcx.name, QStringLiteral("ride.tcx"));
    }

    void gpxWithoutTimesClearsTheStartTime()
    {
        // A track point with no time still loads as real data, but the start is set to nullopt
        // with setsRideStartUtc true.
        const RideLoad load = loadRideData("<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>",
                                           "route.gpx", RideFileKind::Gpx);
        QVERIFY(!load.sampleData);
        QVERIFY(load.setsRideStartUtc);
        QCOMPARE(load.rideStartUtc, std::nullopt);
    }

    void sampleButton()
    {
        const RideLoad load = loadSampleRide();
        QCOMPARE(load.name, QStringLiteral("Sample Ride Data"));
        QVERIFY(load.sampleData);
        QVERIFY(!load.setsRideStartUtc);
        QCOMPARE(load.ride.size(), 3600u);
        // The argument sets the sample length in points; without it the length is 3600.
        QCOMPARE(loadSampleRide(42).ride.size(), 42u);
    }

    void readingFromDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An upper-case extension and a space in the name; the loaded name is the file name
        // without its directory.
        const QString gpx = dir.filePath("Morning Ride.GPX");
        QFile out(gpx);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(fixture("garmin-style.gpx"));
        out.close();
        Result<RideLoad> loaded = loadRideFile(gpx);
        QVERIFY(loaded);
        QCOMPARE(loaded->name, QStringLiteral("Morning Ride.GPX"));
        QCOMPARE(loaded->ride.size(), 8u);

        // A missing file fails, and its error text names the file.
        QVERIFY(!loadRideFile(dir.filePath("missing.gpx")));
        QVERIFY(loadRideFile(dir.filePath("missing.gpx")).error().contains("missing.gpx"));
        QVERIFY(QDir(dir.path()).mkdir("folder.gpx"));
        // A directory with a ride extension is rejected, and so is a .txt file.
        QVERIFY(!loadRideFile(dir.filePath("folder.gpx")));
        QVERIFY(!loadRideFile(dir.filePath("notes.txt")));

        QFile unreadable(dir.filePath("locked.fit"));
        QVERIFY(unreadable.open(QIODevice::WriteOnly));
        unreadable.write(testing::makeFit(3));
        unreadable.close();
        // Clearing all permissions makes the file unreadable except to root, so the check is
        // skipped when running as root.
        unreadable.setPermissions(QFileDevice::Permissions());
        if (QFileInfo(unreadable.fileName()).isReadable())
            qInfo("running as root: the unreadable-file case cannot be made");
        else
            QVERIFY(!loadRideFile(unreadable.fileName()));

        // Too large to read: a sparse file costs no disk, and is never read.
        QFile huge(dir.filePath("huge.gpx"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte past MAX_RIDE_FILE_BYTES is enough to hit the size limit.
        QVERIFY(huge.resize(MAX_RIDE_FILE_BYTES + 1));
        huge.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Ride file too large to read"));
        // Over the limit the load still succeeds: it logs a warning and returns sample data sized
        // by the 30 s duration argument.
        loaded = loadRideFile(huge.fileName(), 30);
        QVERIFY(loaded);
        QVERIFY(loaded->sampleData);
        QCOMPARE(loaded->ride.size(), 30u);
    }

    void sampleTelemetry()
    {
        QCOMPARE(generateSampleTelemetry(3600).size(), 3600u);
        // Length rounds up to whole seconds (2.5 gives 3), lengths of zero or less give no points,
        // and huge ones are capped at MAX_SAMPLE_RIDE_SECONDS.
        QCOMPARE(generateSampleTelemetry(2.5).size(), 3u);
        QCOMPARE(generateSampleTelemetry(0).size(), 0u);
        QCOMPARE(generateSampleTelemetry(-5).size(), 0u);
        QCOMPARE(generateSampleTelemetry(1e12).size(), std::size_t(MAX_SAMPLE_RIDE_SECONDS));

        const Ride ride = generateSampleTelemetry(600);
        for (std::size_t i = 0; i < ride.size(); ++i) {
            const TelemetryPoint &p = ride[i];
            // c is the fraction of the ride elapsed, from 0 up to just under 1, and it drives the
            // sine curves.
            const double c = double(i) / 600;
            QCOMPARE(p.timestamp, double(i));
            QVERIFY(p.lat && p.lon && p.elevation && p.heartRate && p.cadence && p.power && p.temperature
                    && p.distance && p.speed);
            // Latitude and temperature carry no noise, so they are compared exactly.
            QCOMPARE(*p.lat, 51.5074 + 0.05 * std::sin(2 * M_PI * c));
            QCOMPARE(*p.temperature, 18 + 3 * std::sin(M_PI * c));
            // Heart rate, power and cadence are whole numbers, and heart rate stays within 60 to
            // 200.
            QVERIFY(*p.heartRate >= 60 && *p.heartRate <= 200 && *p.heartRate == std::floor(*p.heartRate));
            QVERIFY(*p.power >= 0 && *p.power == std::floor(*p.power));
            QVERIFY(*p.cadence >= 0 && *p.cadence == std::floor(*p.cadence));
            // Noise stays within its bounds: speed is 25 + 8f + 5h ± 1.
            const double f = std::sin(4 * M_PI * c), h = 0.3 * std::sin(12 * M_PI * c);
            QVERIFY(std::fabs(*p.speed - (25 + 8 * f + 5 * h)) <= 1.0);
            // The power noise bound is looser, ±10.5 around 180 + 80f + 60h.
            QVERIFY(std::fabs(*p.power - (180 + 80 * f + 60 * h)) <= 10.5);
            // Distance is elapsed time times the point's own speed, not a running sum.
            QVERIFY(std::fabs(*p.distance - p.timestamp * *p.speed / 3.6) < 1e-6);
        }
    }
};

QTEST_GUILESS_MAIN(TestRideLoader)
#include "tst_ride_loader.moc"
