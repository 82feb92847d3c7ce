/*
 * Qt Test cases for the GPX side of telemetry reading. They cover haversineDistance,
 * parseIsoDateTime, parseLeadingDecimal, parseLeadingInteger and, mostly, parseGpx. Most tests
 * wrap track points in gpx(), or use straightLine() to build points exactly 0.0001° of latitude
 * apart, so each step is STEP_M metres and distances and speeds can be predicted. The checks cover
 * which points parseGpx keeps, their relative timestamps, cumulative distance, smoothed speed,
 * extension values and gpxStartTimeUTC. They also cover refusal of DTDs and input in UTF-16 or
 * with byte-order marks. Tests over files from the real-world directory skip when those files are
 * absent.
 */
#include "RideFileBuilder.h"
#include "telemetry/GeoDistance.h"
#include "telemetry/GpxReader.h"
#include "telemetry/RideText.h"

#include <QtTest>

#include <cmath>

using namespace gf;

namespace {

// One step of 0.0001° of latitude: R·Δφ on the sphere.
const double STEP_M = 6371000.0 * 0.0001 * M_PI / 180.0;

QByteArray gpx(const QByteArray &trackPoints)
{
    // The document declares the gpxtpx prefix, so rows can use TrackPointExtension elements
    // without declaring it themselves.
    return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\""
           " xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\"><trk><trkseg>"
           + trackPoints + "</trkseg></trk></gpx>";
}

// `count` points 0.0001° apart in latitude, `dt` seconds apart from 07:30:00Z.
QByteArray straightLine(int count, int dt = 1)
{
    // Each point is 0.0001° further north on longitude 8.
    QByteArray body;
    for (int i = 0; i < count; ++i) {
        // Latitude is printed with four decimals, so point 3 reads "45.0003". The seconds are
        // zero-padded to two digits, so count × dt must stay below 60 or the time text becomes
        // invalid.
        body += QStringLiteral("<trkpt lat=\"%1\" lon=\"8\"><time>2024-05-01T07:30:%2Z</time></trkpt>")
                    .arg(45 + 0.0001 * i, 0, 'f', 4)
                    .arg(i * dt, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    }
    return gpx(body);
}

double utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    // Milliseconds are divided by 1000 to give fractional seconds, so ms = 250 adds 0.25.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch() / 1000.0;
}

bool near(double a, double b, double tolerance = 1e-6)
{
    // The default tolerance of a micrometre covers rounding in the distance and speed formulas.
    return std::fabs(a - b) <= tolerance;
}

QString realWorld(const QString &name)
{
    return QStringLiteral(GEARFRAME_REAL_WORLD_DIR "/") + name;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestGpx : public QObject
{
    Q_OBJECT
private slots:
    void haversine()
    {
        // One step north at the same longitude must equal STEP_M.
        QVERIFY(near(haversineDistance(45, 8, 45.0001, 8), STEP_M, 1e-6));
        // Identical points must give exactly zero, not merely a near value.
        QCOMPARE(haversineDistance(51.5, -0.12, 51.5, -0.12), 0.0);
        // A quarter of the equator.
        QVERIFY(near(haversineDistance(0, 0, 0, 90), 6371000.0 * M_PI / 2, 1e-3));
        // These points straddle the antimeridian, so they must be 1° apart, not 359°.
        QVERIFY(near(haversineDistance(0, 179.5, 0, -179.5), 6371000.0 * M_PI / 180, 1e-3));
    }

    void timeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected"); // NaN: not a date-time
        QTest::newRow("Z") << "2024-05-01T07:30:00Z" << utc(2024, 5, 1, 7, 30, 0);
        QTest::newRow("milliseconds") << "2024-05-01T07:30:00.250Z" << utc(2024, 5, 1, 7, 30, 0, 250);
        QTest::newRow("one fraction digit") << "2016-05-27T10:08:47.8Z" << utc(2016, 5, 27, 10, 8, 47, 800);
        // The extra digits are cut to 123 ms rather than rounded up to 124.
        QTest::newRow("microseconds truncate") << "2024-05-01T07:30:00.123999Z" << utc(2024, 5, 1, 7, 30, 0, 123);
        QTest::newRow("positive offset") << "2024-05-01T09:30:00+02:00" << utc(2024, 5, 1, 7, 30, 0);
        QTest::newRow("negative offset, no colon") << "2024-04-30T23:30:00-0800" << utc(2024, 5, 1, 7, 30, 0);
        QTest::newRow("surrounding white space") << "\n  2024-05-01T07:30:00Z \t" << utc(2024, 5, 1, 7, 30, 0);
        QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << utc(2024, 2, 29, 0, 0, 0);
        // Times before the epoch give negative seconds rather than failing.
        QTest::newRow("before 1970") << "1969-12-31T23:59:59Z" << -1.0;
        QTest::newRow("date only is UTC") << "2024-05-01" << utc(2024, 5, 1, 0, 0, 0);
        // The expected value is computed in the test machine's own zone, so this row holds in any
        // time zone.
        QTest::newRow("no zone is local time")
            << "2024-05-01T07:30:00"
            << QDateTime(QDate(2024, 5, 1), QTime(7, 30), Qt::LocalTime).toMSecsSinceEpoch() / 1000.0;
        QTest::newRow("not a date") << "yesterday" << std::nan("");
        QTest::newRow("month 13") << "2024-13-01T00:00:00Z" << std::nan("");
        QTest::newRow("30 February") << "2023-02-30T00:00:00Z" << std::nan("");
        QTest::newRow("hour 25") << "2024-05-01T25:00:00Z" << std::nan("");
        QTest::newRow("trailing garbage") << "2024-05-01T07:30:00Zjunk" << std::nan("");
        QTest::newRow("cut short") << "2024-05-01T07:3" << std::nan("");
        QTest::newRow("empty fraction") << "2024-05-01T07:30:00.Z" << std::nan("");
    }
    void timeTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        const QByteArray utf8 = text.toUtf8();
        // The string_view points into utf8, which stays alive for the whole call.
        const std::optional<double> t = parseIsoDateTime(std::string_view(utf8.constData(), utf8.size()));
        // NaN in the data means "no date-time expected", since NaN could not be compared for
        // equality anyway.
        if (std::isnan(expected)) {
            QCOMPARE(t, std::nullopt);
        } else {
            QVERIFY(t);
            QCOMPARE(*t, expected);
        }
    }

    void numberTexts()
    {
        // The number is read after leading spaces, and trailing text such as " m" is ignored.
        QCOMPARE(parseLeadingDecimal(" 12.5 m"), 12.5);
        QCOMPARE(parseLeadingDecimal("+3e2"), 300.0);
        QCOMPARE(parseLeadingDecimal("-.5"), -0.5);
        QCOMPARE(parseLeadingDecimal("abc"), std::nullopt);
        QCOMPARE(parseLeadingDecimal(""), std::nullopt);
        // "nan", "inf" and the overflowing "1e999" are all refused, so only finite values come
        // back.
        QCOMPARE(parseLeadingDecimal("nan"), std::nullopt);
        QCOMPARE(parseLeadingDecimal("inf"), std::nullopt);
        QCOMPARE(parseLeadingDecimal("1e999"), std::nullopt);
        // The integer parser stops at the decimal point, so 142.7 gives 142 without rounding. A
        // sign or dot with no digits after it gives nullopt.
        QCOMPARE(parseLeadingInteger("142.7"), 142.0);
        QCOMPARE(parseLeadingInteger("  -5x"), -5.0);
        QCOMPARE(parseLeadingInteger("+"), std::nullopt);
        QCOMPARE(parseLeadingInteger(".5"), std::nullopt);
    }

    void speedsAreSmoothedOverMoreThanFivePoints()
    {
        const GpxParseResult six = parseGpx(straightLine(6));
        QCOMPARE(six.points.size(), 6u);
        // Each raw speed is STEP_M per second converted to km/h, so v is about 40.03.
        const double v = STEP_M * 3.6; // raw km/h of every point but the first, whose raw speed is 0
        // Each smoothed speed is the mean raw speed over up to two neighbours on each side, cut
        // short at the ends. Point 0 averages points 0 to 2: (0 + v + v) / 3 = 2v/3. Point 2
        // averages points 0 to 4: 4v/5. From point 3 on, the window no longer contains the zero.
        const double expected[] = {2 * v / 3, 3 * v / 4, 4 * v / 5, v, v, v};
        for (int i = 0; i < 6; ++i) {
            QVERIFY2(near(*six.points[i].speed, expected[i]), qPrintable(QString::number(i)));
            QVERIFY(near(*six.points[i].distance, i * STEP_M, 1e-6));
            QCOMPARE(six.points[i].timestamp, double(i));
        }
        QCOMPARE(six.gpxStartTimeUTC, utc(2024, 5, 1, 7, 30, 0));

        // With five points no smoothing happens, so point 0 keeps its raw 0 and the others keep v.
        const GpxParseResult five = parseGpx(straightLine(5));
        QCOMPARE(*five.points[0].speed, 0.0);
        for (int i = 1; i < 5; ++i)
            QVERIFY(near(*five.points[i].speed, v));
    }

    void equalTimesGiveNoRawSpeed()
    {
        QByteArray body;
        const int seconds[] = {0, 1, 1, 2, 3, 4};
        for (int i = 0; i < 6; ++i) {
            // Points 1 and 2 share second 1. Point 2 moves STEP_M in zero time, so it gets no raw
            // speed.
            body += QStringLiteral("<trkpt lat=\"%1\" lon=\"8\"><time>2024-05-01T07:30:0%2Z</time></trkpt>")
                        .arg(45 + 0.0001 * i, 0, 'f', 4)
                        .arg(seconds[i])
                        .toUtf8();
        }
        const double v = STEP_M * 3.6;
        // Raw speeds 0, v, none, v, v, v: the missing one counts as 0 in its neighbours' windows.
        const GpxParseResult six = parseGpx(gpx(body));
        // Point 0 averages points 0 to 2: (0 + v + 0) / 3. Point 2 has no raw speed of its own,
        // yet it still gets a smoothed value of 3v/5.
        QVERIFY(near(*six.points[0].speed, v / 3));
        QVERIFY(near(*six.points[1].speed, 2 * v / 4));
        QVERIFY(near(*six.points[2].speed, 3 * v / 5));
        QVERIFY(near(*six.points[5].speed, 2 * v / 3 + v / 3));

        // Five points: nothing smoothed, the point without movement in time keeps no speed.
        const qsizetype cut = body.lastIndexOf("<trkpt");
        const GpxParseResult five = parseGpx(gpx(body.left(cut)));
        QCOMPARE(five.points[2].speed, std::nullopt);
        QVERIFY(near(*five.points[3].speed, v));
    }

    void fileWithoutTimes()
    {
        QByteArray body;
        for (int i = 0; i < 4; ++i)
            body += QStringLiteral("<trkpt lat=\"%1\" lon=\"8\"><time> </time></trkpt>").arg(45 + 0.0001 * i).toUtf8();
        const GpxParseResult r = parseGpx(gpx(body));
        QCOMPARE(r.points.size(), 4u);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(r.points[i].timestamp, double(i));
        QCOMPARE(r.gpxStartTimeUTC, std::nullopt);
    }

    void pointFields_data()
    {
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<QString>("field");
        // Each row gives the children of one track point, the TelemetryPoint field to inspect and
        // its expected value, where an empty optional means absent.
        QTest::addColumn<std::optional<double>>("expected");
        using O = std::optional<double>;
        const QByteArray tpe = "<gpxtpx:TrackPointExtension><gpxtpx:hr>150</gpxtpx:hr></gpxtpx:TrackPointExtension>";
        // A value inside TrackPointExtension takes precedence over a plain hr, even one that comes
        // earlier.
        QTest::newRow("TrackPointExtension beats an earlier hr")
            << "<extensions><hr>99</hr>" + tpe + "</extensions>" << "heartRate" << O(150);
        QTest::newRow("hr outside extensions") << QByteArray("<hr>130</hr>") << "heartRate" << O(130);
        QTest::newRow("hr 0 is absent") << QByteArray("<extensions><gpxtpx:hr>0</gpxtpx:hr></extensions>")
                                        << "heartRate" << O();
        // A zero inside TrackPointExtension counts as no reading, so the plain hr of 99 is used
        // instead.
        QTest::newRow("TPE hr 0 falls back to the first hr")
            << QByteArray("<extensions><hr>99</hr><gpxtpx:TrackPointExtension><gpxtpx:hr>0</gpxtpx:hr>"
                          "</gpxtpx:TrackPointExtension></extensions>")
            << "heartRate" << O(99);
        // The text is read with the leading-integer rule, so 142.7 becomes 142.
        QTest::newRow("hr leading whole number") << QByteArray("<extensions><hr> 142.7 </hr></extensions>")
                                                 << "heartRate" << O(142);
        QTest::newRow("hr not a number") << QByteArray("<extensions><hr>n/a</hr></extensions>") << "heartRate" << O();
        QTest::newRow("cadence from TPE")
            << QByteArray("<extensions><cad>10</cad><gpxtpx:TrackPointExtension><gpxtpx:cad>88</gpxtpx:cad>"
                          "</gpxtpx:TrackPointExtension></extensions>")
            << "cadence" << O(88);
        QTest::newRow("cadence 0 is absent") << QByteArray("<extensions><cad>0</cad></extensions>") << "cadence" << O();
        // Unlike hr and cad, power takes the first value in document order, whatever its prefix or
        // namespace. The next row mirrors this one.
        QTest::newRow("power: first in document order (plain first)")
            << QByteArray("<extensions><power>250</power><gpxtpx:TrackPointExtension><gpxtpx:power>300"
                          "</gpxtpx:power></gpxtpx:TrackPointExtension></extensions>")
            << "power" << O(250);
        QTest::newRow("power: first in document order (prefixed first)")
            << QByteArray("<extensions><gpxtpx:TrackPointExtension><gpxtpx:power>300</gpxtpx:power>"
                          "</gpxtpx:TrackPointExtension><power>250</power></extensions>")
            << "power" << O(300);
        QTest::newRow("power in another namespace")
            << QByteArray("<extensions><p:power xmlns:p=\"urn:x-power\">412</p:power></extensions>") << "power"
            << O(412);
        QTest::newRow("power 0 is absent") << QByteArray("<extensions><power>0</power></extensions>") << "power" << O();
        QTest::newRow("power outside extensions") << QByteArray("<power>205</power>") << "power" << O(205);
        QTest::newRow("atemp decimal") << QByteArray("<extensions><gpxtpx:atemp>21.5</gpxtpx:atemp></extensions>")
                                       << "temperature" << O(21.5);
        QTest::newRow("atemp 0 is absent") << QByteArray("<extensions><atemp>0</atemp></extensions>")
                                           << "temperature" << O();
        QTest::newRow("ele") << QByteArray("<ele>123.4</ele>") << "elevation" << O(123.4);
        // An empty ele element gives 0, while an unreadable one gives no value at all.
        QTest::newRow("empty ele is 0") << QByteArray("<ele></ele>") << "elevation" << O(0);
        QTest::newRow("no ele is absent") << QByteArray() << "elevation" << O();
        QTest::newRow("unreadable ele is absent") << QByteArray("<ele>high</ele>") << "elevation" << O();
        QTest::newRow("prefixed ele") << QByteArray("<g:ele xmlns:g=\"urn:g\">7</g:ele>") << "elevation" << O(7);
    }
    void pointFields()
    {
        QFETCH(QByteArray, point);
        QFETCH(QString, field);
        QFETCH(std::optional<double>, expected);
        // Every row is tested inside a single point at latitude 45, longitude 8.
        const GpxParseResult r = parseGpx(gpx("<trkpt lat=\"45\" lon=\"8\">" + point + "</trkpt>"));
        QCOMPARE(r.points.size(), 1u);
        const TelemetryPoint &p = r.points.front();
        // Any field name not matched earlier falls through to elevation.
        const std::optional<double> got = field == "heartRate" ? p.heartRate
            : field == "cadence"                              ? p.cadence
            : field == "power"                                ? p.power
            : field == "temperature"                          ? p.temperature
                                                              : p.elevation;
        QCOMPARE(got, expected);
    }

    void missingCoordinatesCountAsZero()
    {
        // A missing lat or lon attribute reads as 0 rather than dropping the point.
        const GpxParseResult r = parseGpx(gpx("<trkpt lon=\"8\"/><trkpt/>"));
        QCOMPARE(r.points.size(), 2u);
        QCOMPARE(r.points[0].lat, 0.0);
        QCOMPARE(r.points[0].lon, 8.0);
        QCOMPARE(r.points[1].lon, 0.0);
    }

    void tracksAndSegmentsRunOn()
    {
        // Two tracks with a gap between them; route points and waypoints are not read.
        const QByteArray text =
            "<gpx><wpt lat=\"1\" lon=\"1\"/><rte><rtept lat=\"2\" lon=\"2\"/></rte>"
            "<trk><trkseg><trkpt lat=\"45\" lon=\"8\"/><trkpt lat=\"45.0001\" lon=\"8\"/></trkseg>"
            "<trkseg><trkpt lat=\"45.0002\" lon=\"8\"/></trkseg></trk>"
            "<trk><trkseg><trkpt lat=\"45.0010\" lon=\"8\"/></trkseg></trk></gpx>";
        // The waypoint and route point are ignored, leaving four track points. Distance runs on
        // across segments and tracks: 45.0002 is 2 steps from the start, and the jump to 45.0010
        // adds 8 more, for 10 × STEP_M.
        const GpxParseResult r = parseGpx(text);
        QCOMPARE(r.points.size(), 4u);
        QVERIFY(near(*r.points[2].distance, 2 * STEP_M, 1e-6));
        QVERIFY(near(*r.points[3].distance, 10 * STEP_M, 1e-6));
    }

    void prefixedGpxElements()
    {
        const QByteArray text = "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\"><g:trk><g:trkseg>"
                                "<g:trkpt lat=\"45\" lon=\"8\"><g:time>2024-05-01T07:30:00Z</g:time></g:trkpt>"
                                "<g:trkpt lat=\"45.0001\" lon=\"8\"><g:time>2024-05-01T07:30:02Z</g:time></g:trkpt>"
                                "</g:trkseg></g:trk></g:gpx>";
        // Elements of the GPX namespace under a prefix are read like unprefixed ones, including
        // time.
        const GpxParseResult r = parseGpx(text);
        QCOMPARE(r.points.size(), 2u);
        QCOMPARE(r.points[1].timestamp, 2.0);
        QCOMPARE(r.gpxStartTimeUTC, utc(2024, 5, 1, 7, 30, 0));
    }

    void damagedPointsAreLeftOut()
    {
        const QByteArray body = "<trkpt lat=\"45\" lon=\"8\"><time>2024-05-01T07:30:00Z</time></trkpt>"
                                "<trkpt lat=\"45.0001\" lon=\"8\"><time>not a time</time></trkpt>"
                                "<trkpt lat=\"north\" lon=\"8\"><time>2024-05-01T07:30:02Z</time></trkpt>"
                                "<trkpt lat=\"91\" lon=\"8\"><time>2024-05-01T07:30:02Z</time></trkpt>"
                                "<trkpt lat=\"45\" lon=\"-1e300\"><time>2024-05-01T07:30:02Z</time></trkpt>"
                                "<trkpt lat=\"45.0002\" lon=\"8\"><time>2024-05-01T07:30:03Z</time></trkpt>";
        // The points with an unreadable time, latitude "north", latitude 91 and longitude −1e300
        // are all dropped. The kept last point is 2 steps and 3 s from the first.
        const GpxParseResult r = parseGpx(gpx(body));
        QCOMPARE(r.points.size(), 2u);
        QCOMPARE(r.points[1].timestamp, 3.0);
        QVERIFY(near(*r.points[1].distance, 2 * STEP_M, 1e-6));
    }

    void untimedPointsBesideTimedOnes()
    {
        // A planned route without times, then the recorded track: one time line, the ride's.
        const QByteArray body = "<trkpt lat=\"40\" lon=\"8\"/><trkpt lat=\"41\" lon=\"8\"/>"
                                "<trkpt lat=\"45\" lon=\"8\"><time>2024-05-01T07:30:00Z</time></trkpt>"
                                "<trkpt lat=\"45.0001\" lon=\"8\"><time>2024-05-01T07:30:01Z</time></trkpt>";
        const GpxParseResult r = parseGpx(gpx(body));
        // Once timed points exist, the untimed ones are dropped. Distance then starts at the first
        // timed point, so the jump from latitude 41 to 45 is not counted.
        QCOMPARE(r.points.size(), 2u);
        QCOMPARE(r.points[0].timestamp, 0.0);
        QCOMPARE(r.points[1].timestamp, 1.0);
        QCOMPARE(r.gpxStartTimeUTC, utc(2024, 5, 1, 7, 30, 0));
        QCOMPARE(r.points[0].distance, 0.0);
    }

    void notWellFormedKeepsPointsBeforeTheFault()
    {
        const QByteArray whole = straightLine(8);
        // Cut inside the seventh point's time: six complete points remain, the cut one is left out.
        qsizetype seventh = -1;
        for (int i = 0; i < 7; ++i)
            seventh = whole.indexOf("<trkpt", seventh + 1);
        // The seventh point's text up to "<time>" is 35 bytes, so 40 bytes reach five characters
        // into its date.
        const QByteArray cut = whole.left(seventh + 40);
        const GpxParseResult r = parseGpx(cut);
        QCOMPARE(r.points.size(), 6u);
        QCOMPARE(r.points.back().timestamp, 5.0);

        // An element left open gives no points at all. Neither does input that is not XML, that is
        // empty, or that holds only NUL bytes.
        QCOMPARE(parseGpx("<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"></trkseg>").points.size(), 0u);
        QCOMPARE(parseGpx("this is not XML at all").points.size(), 0u);
        QCOMPARE(parseGpx(QByteArray()).points.size(), 0u);
        QCOMPARE(parseGpx(QByteArray("\0\0\0\0", 4)).points.size(), 0u);
    }

    void documentTypeDeclarationsAreRefused()
    {
        // A billion-laughs document: refused before any parsing, so nothing can expand.
        QByteArray bomb = "<?xml version=\"1.0\"?>\n<!-- ride -->\n<!DOCTYPE gpx [\n <!ENTITY a \"aaaaaaaaaa\">\n";
        for (int i = 1; i < 10; ++i)
            bomb += QStringLiteral(" <!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">\n")
                        .arg(QChar('a' + i))
                        .arg(QChar('a' + i - 1))
                        .toUtf8();
        // The last entity &j; would expand to 10^10 characters of "a" if entities were expanded.
        bomb += "]>\n<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><name>&j;</name></trkpt></trkseg></trk></gpx>";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("declares a DTD"));
        QCOMPARE(parseGpx(bomb).points.size(), 0u);

        // Without a DTD an unknown entity stays as written and the point is read.
        const GpxParseResult r = parseGpx(gpx("<trkpt lat=\"1\" lon=\"2\"><name>&j; &amp; &#65;</name></trkpt>"));
        QCOMPARE(r.points.size(), 1u);
    }

    void unicodeEncodings()
    {
        const QByteArray utf8 = straightLine(3);
        QString text = QString::fromUtf8(utf8);
        // The declaration is changed to name UTF-16, so that it agrees with the bytes that follow.
        text.replace(QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"));
        // The bytes FF FE mark UTF-16 little-endian. size() × 2 is the byte count of the 16-bit
        // code units appended after the mark.
        QByteArray utf16("\xFF\xFE", 2);
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        const GpxParseResult r = parseGpx(utf16);
        QCOMPARE(r.points.size(), 3u);
        QCOMPARE(r.points[2].timestamp, 2.0);

        // The bytes EF BB BF are the UTF-8 byte-order mark. With it in front, the same three
        // points must still be read.
        QByteArray bomUtf8 = "\xEF\xBB\xBF" + utf8;
        QCOMPARE(parseGpx(bomUtf8).points.size(), 3u);
        // A DTD behind a UTF-16 byte-order mark is refused too.
        const QString withDtd = QStringLiteral("<!DOCTYPE gpx [<!ENTITY a \"b\">]><gpx><trk><trkseg>"
                                               "<trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>");
        QByteArray dtd16("\xFF\xFE", 2);
        dtd16.append(reinterpret_cast<const char *>(withDtd.utf16()), withDtd.size() * 2);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("declares a DTD"));
        QCOMPARE(parseGpx(dtd16).points.size(), 0u);
    }

    void realWorldShapedFixture()
    {
        // Garmin/Strava-shaped export: gpxtpx TrackPointExtension (hr, cad, atemp), power both plain
        // and in another namespace, two segments, local time offsets.
        const GpxParseResult r = parseGpx(readFile(QStringLiteral(GEARFRAME_FIXTURES_DIR "/telemetry/garmin-style.gpx")));
        QCOMPARE(r.points.size(), 8u);
        QCOMPARE(r.gpxStartTimeUTC, utc(2024, 6, 2, 6, 15, 0));
        const double hr[] = {118, 121, 125, 131, 140, 146, 151, 150};
        // A 0 in this table means the point must carry no power value.
        const double power[] = {0, 185, 240, 310, 655, 420, 0, 212};
        for (int i = 0; i < 8; ++i) {
            const TelemetryPoint &p = r.points[i];
            // The fixture's points are 2 s apart, counted from a start that is expressed in UTC.
            QCOMPARE(p.timestamp, double(i * 2));
            QCOMPARE(p.heartRate, hr[i]);
            if (power[i] == 0)
                QCOMPARE(p.power, std::nullopt);
            else
                QCOMPARE(p.power, power[i]);
            QVERIFY(p.cadence);
            QCOMPARE(p.temperature, 17.0);
            QVERIFY(p.elevation);
            QVERIFY(p.speed);
        }
        // Distance must grow across the segment break.
        QVERIFY(*r.points[7].distance > *r.points[3].distance);
    }

    void realWorldFiles_data()
    {
        QTest::addColumn<QString>("file");
        // points is the exact number of track points expected. heartRate tells whether any point
        // must carry a heart rate.
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("heartRate");
        QTest::newRow("run_gpxtpx") << "gpx/run_gpxtpx.gpx" << 42 << true;
        QTest::newRow("Apple Watch, two extensions blocks") << "gpx/Friday-Evening-Run.gpx" << 17 << true;
        QTest::newRow("multitrack") << "gpx/multitrackgpx.gpx" << 117 << false;
        QTest::newRow("missing hr") << "gpx/missing_hr.gpx" << 16 << true;
        QTest::newRow("empty segment") << "gpx/track-with-empty-segment.gpx" << 9 << false;
        QTest::newRow("route before the ride") << "gpx/korita-zbevnica.gpx" << 513 << false;
        // Files with only waypoints, or with an empty track, must yield zero points.
        QTest::newRow("waypoints only") << "gpx/gpx_with_garmin_extension.gpx" << 0 << false;
        QTest::newRow("BOM, waypoints only") << "gpx/unicode_with_bom.gpx" << 0 << false;
        QTest::newRow("empty track") << "gpx/empty_trk.gpx" << 0 << false;
    }
    void realWorldFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, points);
        QFETCH(bool, heartRate);
        const QByteArray text = readFile(realWorld(file));
        if (text.isEmpty())
            QSKIP("real-world files not present");
        const GpxParseResult r = parseGpx(text);
        QCOMPARE(int(r.points.size()), points);
        bool anyHeartRate = false;
        for (std::size_t i = 0; i < r.points.size(); ++i) {
            const TelemetryPoint &p = r.points[i];
            anyHeartRate = anyHeartRate || p.heartRate;
            // Every kept point needs a finite, non-negative speed. Timestamps and cumulative
            // distance must never decrease from one point to the next.
            QVERIFY(p.speed && std::isfinite(*p.speed) && *p.speed >= 0);
            if (i > 0) {
                QVERIFY(p.timestamp >= r.points[i - 1].timestamp);
                QVERIFY(*p.distance >= *r.points[i - 1].distance);
            }
        }
        QCOMPARE(anyHeartRate, heartRate);
    }
};

// This runs the tests without a GUI application object. The .moc include provides the meta-object
// code for TestGpx.
QTEST_GUILESS_MAIN(TestGpx)
#include "tst_gpx.moc"
