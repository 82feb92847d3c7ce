/*
 * Checks parseTcx, which turns the raw bytes of a TCX file into a start time and a list of
 * telemetry points whose timestamps are seconds after that start, distances are metres and speeds
 * are km/h. Each test feeds it bytes (a fixture file, inline XML, malformed text or optional
 * recorded files) and inspects the returned points. Optional fields are checked for absence as
 * well as for value, because a missing reading and a zero reading are kept apart. The
 * recorded-file rows check rules that must hold for any file rather than exact values.
 */
#include "telemetry/TcxReader.h"

#include <QtTest>

#include <cmath>

using namespace gf;

namespace {

// Returns an empty array when the file cannot be opened, and realWorldFiles relies on that to skip
// instead of failing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An absolute tolerance for speeds that are computed as metres per second times 3.6. Those
// products need not equal the written literal bit for bit, and the speeds are only a few tens of
// km/h.
bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

} // namespace

class TestTcx : public QObject
{
    Q_OBJECT
private slots:
    // Times are seconds after the first trackpoint, so the first point is always at 0. Distances
    // come from the file, not from positions, which is why the pause marker keeps the previous 8
    // m.
    void fixture()
    {
        // ride.tcx: six trackpoints over 7 s. A pause marker holding only a Time at 2 s; a point
        // without Position at 6 s; recorded speed at three points; heart rate 0 and cadence 0 at 5 s.
        const TcxParseResult r = parseTcx(readFile(QStringLiteral(GEARFRAME_FIXTURES_DIR "/telemetry/ride.tcx")));
        // The pause marker and the point without Position are both kept as points; only their
        // missing fields are empty.
        QCOMPARE(r.points.size(), 6u);
        // startTimeUtc holds whole UTC epoch seconds as a double, compared here against the
        // fixture's first Time.
        QCOMPARE(r.startTimeUtc, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch() * 1.0);
        const double times[] = {0, 1, 2, 5, 6, 7};
        // The pause marker repeats the 8 m of the point before it, and the distance jumps from 8
        // to 40 over the 3 s gap after it.
        const double distances[] = {0, 8, 8, 40, 48, 56};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(r.points[i].timestamp, times[i]);
            QCOMPARE(r.points[i].distance, distances[i]);
        }
        const TelemetryPoint &first = r.points[0];
        QCOMPARE(first.lat, 46.5);
        QCOMPARE(first.lon, 7.25);
        QCOMPARE(first.elevation, 100.0);
        QCOMPARE(first.heartRate, 110.0);
        QCOMPARE(first.cadence, 80.0);
        QCOMPARE(first.power, 200.0);
        // Recorded speed is in metres per second and comes out in km/h: 8.0 m/s gives 28.8 km/h.
        QVERIFY(near(*first.speed, 8.0 * 3.6));
        QVERIFY(near(*r.points[1].speed, 8.5 * 3.6));
        QCOMPARE(r.points[1].power, 0.0); // a power meter reading 0 W is a reading

        // A point holding only a Time still takes its own timestamp and carries the previous
        // distance, but every measured field stays empty.
        const TelemetryPoint &pause = r.points[2];
        QCOMPARE(pause.lat, std::nullopt);
        QCOMPARE(pause.speed, std::nullopt); // measured nothing, so no speed either
        QCOMPARE(pause.heartRate, std::nullopt);

        // Speed derived from the distance since the last measured point, across the pause marker.
        QVERIFY(near(*r.points[3].speed, (40.0 - 8.0) / 4.0 * 3.6));
        // At 5 s the file holds heart rate 0 and cadence 0. The heart rate comes back empty while
        // the cadence stays a 0 reading, so the two fields treat zero differently.
        QCOMPARE(r.points[3].heartRate, std::nullopt);
        QCOMPARE(r.points[3].cadence, 0.0);
        QCOMPARE(r.points[3].power, 250.0);
        // The point at 6 s has no Position, so lat is empty, yet its speed is still filled. (48 −
        // 40) m over 1 s gives 8 m/s, which is 28.8 km/h.
        QCOMPARE(r.points[4].lat, std::nullopt);
        QVERIFY(near(*r.points[4].speed, 8.0 * 3.6));
        QCOMPARE(r.points[5].elevation, 103.5);
    }

    // Element names carry a namespace prefix, so the reader must match on local names. With no
    // DistanceMeters, the distance is the great-circle step between the two positions.
    void prefixesAndMissingDistance()
    {
        // Every element prefixed; no DistanceMeters: distance comes from the positions.
        const QByteArray text =
            "<t:TrainingCenterDatabase xmlns:t=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">"
            "<t:Activities><t:Activity><t:Lap><t:Track>"
            "<t:Trackpoint><t:Time>2024-05-01T10:00:00Z</t:Time><t:Position><t:LatitudeDegrees>45"
            "</t:LatitudeDegrees><t:LongitudeDegrees>8</t:LongitudeDegrees></t:Position></t:Trackpoint>"
            "<t:Trackpoint><t:Time>2024-05-01T10:00:02Z</t:Time><t:Position><t:LatitudeDegrees>45.0001"
            "</t:LatitudeDegrees><t:LongitudeDegrees>8</t:LongitudeDegrees></t:Position></t:Trackpoint>"
            "</t:Track></t:Lap></t:Activity></t:Activities></t:TrainingCenterDatabase>";
        const TcxParseResult r = parseTcx(text);
        QCOMPARE(r.points.size(), 2u);
        // A 0.0001° change in latitude on a 6,371,000 m sphere is about 11.12 m. Over 2 s that is
        // about 5.56 m/s, or roughly 20.0 km/h.
        const double step = 6371000.0 * 0.0001 * M_PI / 180.0;
        QVERIFY(std::fabs(*r.points[1].distance - step) < 1e-6);
        QVERIFY(std::fabs(*r.points[1].speed - step / 2 * 3.6) < 1e-6);
        // The first point has no earlier point to measure from, and its derived speed is 0 rather
        // than empty.
        QCOMPARE(*r.points[0].speed, 0.0);
    }

    void badInput()
    {
        // A root element with no trackpoints yields no points and no error.
        QCOMPARE(parseTcx("<TrainingCenterDatabase/>").points.size(), 0u);
        // Bytes that are not XML at all also yield an empty list.
        QCOMPARE(parseTcx("\x01\x02 not xml").points.size(), 0u);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("TCX file declares a DTD"));
        // A document that declares a DTD is refused as a whole, with a warning, even though the
        // trackpoint after it is readable.
        QCOMPARE(parseTcx("<!DOCTYPE x [<!ENTITY e \"e\">]><TrainingCenterDatabase><Trackpoint><Time>"
                          "2024-05-01T10:00:00Z</Time></Trackpoint></TrainingCenterDatabase>")
                     .points.size(),
                 0u);
        // An unreadable time is left out; the others stay.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("TCX track points left out .*: 1"));
        // The middle point's Time is not a date-time. It is dropped and counted in the warning,
        // and the third point keeps its time of 3 s after the first.
        const TcxParseResult r = parseTcx("<TrainingCenterDatabase><Trackpoint><Time>2024-05-01T10:00:00Z</Time>"
                                          "</Trackpoint><Trackpoint><Time>soon</Time></Trackpoint><Trackpoint>"
                                          "<Time>2024-05-01T10:00:03Z</Time></Trackpoint></TrainingCenterDatabase>");
        QCOMPARE(r.points.size(), 2u);
        QCOMPARE(r.points[1].timestamp, 3.0);
    }

    // Each row names a recorded file, its expected point count and whether any point has power or
    // heart rate.
    void realWorldFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("power");
        QTest::addColumn<bool>("heartRate");
        QTest::newRow("Garmin Connect cycling") << "garmin_connect.tcx" << 317 << true << false;
        QTest::newRow("tour with heart rate") << "tour_hr.tcx" << 465 << false << true;
        QTest::newRow("sample with pauses") << "sample.tcx" << 19 << true << false;
        QTest::newRow("damaged values") << "bad.tcx" << 2 << false << true;
    }
    void realWorldFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, points);
        QFETCH(bool, power);
        QFETCH(bool, heartRate);
        // The recorded files may be absent from a checkout, and then readFile returns an empty
        // array.
        const QByteArray text = readFile(QStringLiteral(GEARFRAME_REAL_WORLD_DIR "/tcx/") + file);
        if (text.isEmpty())
            QSKIP("real-world files not present");
        const TcxParseResult r = parseTcx(text);
        // The expected counts are whatever parseTcx keeps after dropping unreadable points, not
        // the raw trackpoint count.
        QCOMPARE(int(r.points.size()), points);
        QVERIFY(r.startTimeUtc);
        bool anyPower = false, anyHeartRate = false;
        for (std::size_t i = 0; i < r.points.size(); ++i) {
            const TelemetryPoint &p = r.points[i];
            // power and heartRate are optionals, so a recorded 0 counts as present here.
            anyPower = anyPower || p.power;
            anyHeartRate = anyHeartRate || p.heartRate;
            // Nobody rides a bicycle faster than 120 km/h; a derived speed above it is a bug.
            QVERIFY2(!p.speed || (*p.speed >= 0 && *p.speed < 120), qPrintable(QString::number(i)));
            // Both timestamps and distances must never decrease. Dereferencing distance requires
            // every point in these files to carry one.
            if (i > 0)
                QVERIFY(p.timestamp >= r.points[i - 1].timestamp && *p.distance >= *r.points[i - 1].distance);
        }
        QCOMPARE(anyPower, power);
        QCOMPARE(anyHeartRate, heartRate);
    }
};

QTEST_GUILESS_MAIN(TestTcx)
#include "tst_tcx.moc"
