/*
 * Qt Test cases for readFitFile. Each test either builds a FIT byte stream with FitBuilder or
 * loads a file from the real-world directory, then checks the TelemetryPoint values, startTimeUtc
 * and the log messages the reader emits. With FitBuilder, a test defines local message types,
 * appends data, compressed or raw messages, and then calls file() for the bytes. RECORD_FIELDS and
 * record() give one fully known record, so decoded values can be compared field by field after
 * scaling. Point timestamps are seconds relative to the ride's first timed point, while
 * startTimeUtc carries the absolute start. Tests that read files from disk skip when those files
 * are absent.
 */
#include "RideFileBuilder.h"
#include "telemetry/FitReader.h"

#include <QtTest>

#include <cmath>

using namespace gf;
using namespace gf::testing;

namespace {

// Unix start time shared by the fixtures. fitTime converts it to the value written in a FIT
// timestamp field, and the reader must report it back unchanged as startTimeUtc.
constexpr double T0 = GENERATED_START_UTC;

// Record fields of the fixture files below: timestamp, lat, long, altitude, heart rate, cadence,
// distance, speed, power, temperature.
const std::vector<FitField> RECORD_FIELDS = {{253, 4, FitUint32}, {0, 4, FitSint32}, {1, 4, FitSint32},
                                             {2, 2, FitUint16},   {3, 1, FitUint8},  {4, 1, FitUint8},
                                             {5, 4, FitUint32},   {6, 2, FitUint16}, {7, 2, FitUint16},
                                             {13, 1, FitSint8}};

// A record at T0 + dt seconds: 46.5° N 7.25° E, 412.4 m, 140 bpm, 88 rpm, 1234.56 m, 9.876 m/s,
// 321 W, −4 °C.
std::vector<std::int64_t> record(int dt)
{
    // Raw values in RECORD_FIELDS order, which the reader scales back. For example, distance
    // 123456 / 100 = 1234.56 m, speed 9876 / 1000 = 9.876 m/s (reported as km/h), and altitude
    // 4562 / 5 − 500 = 412.4 m.
    return {fitTime(T0) + dt, semicircles(46.5), semicircles(7.25), 4562 /* (412.4 + 500) * 5 */, 140, 88, 123456, 9876, 321,
            -4};
}

// False when a is absent, so a missing value can never pass as being close to b.
bool near(std::optional<double> a, double b, double tolerance = 1e-9)
{
    return a && std::fabs(*a - b) <= tolerance;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which the real-world tests take as the
    // signal to skip.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString realWorld(const QString &name)
{
    // GEARFRAME_REAL_WORLD_DIR must expand to a string literal, because it is joined with "/" by
    // literal concatenation at compile time.
    return QStringLiteral(GEARFRAME_REAL_WORLD_DIR "/") + name;
}

// Seconds of a fitparse CSV time such as "Sun Sep 25 06:00:22 PDT 2011" (zone ignored: it never
// changes within one of these rides), or of a raw FIT timestamp.
double csvTime(const QString &text)
{
    // Spaces are split with empty parts dropped. A raw timestamp is one token, while a date text
    // has six: weekday, month, day, time, zone and year.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() == 1)
        return parts[0].toDouble();
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // indexOf gives 0 to 11, so adding 1 gives the QDate month. For "Sun Sep 25 06:00:22 PDT
    // 2011", parts[1] "Sep" gives 9, parts[2] gives 25 and parts[5] gives 2011.
    const QDate date(parts[5].toInt(), int(months.indexOf(parts[1])) + 1, parts[2].toInt());
    // The time is read as UTC whatever the zone token says. Callers subtract the first row's time,
    // so a constant zone offset cancels out.
    return QDateTime(date, QTime::fromString(parts[3], QStringLiteral("HH:mm:ss")), Qt::UTC).toSecsSinceEpoch();
}

} // namespace

// Each private slot is one test case. A slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class TestFit : public QObject
{
    Q_OBJECT
private slots:
    // Both byte orders of the record definition must decode to the same values.
    void recordFields_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("little-endian definition") << false;
        QTest::newRow("big-endian definition") << true;
    }
    void recordFields()
    {
        QFETCH(bool, bigEndian);
        FitBuilder fit;
        // A message of global number 0 comes before any record. It must not become a point of its
        // own, since exactly three points are expected.
        fit.define(0, 0, {{0, 1, FitEnum}, {4, 4, FitUint32}});
        fit.data(0, {4, fitTime(T0)});
        // Local type 3 is mapped to global message 20, the record message all these fixtures use.
        // bigEndian sets the byte order of this definition's data only.
        fit.define(3, 20, RECORD_FIELDS, bigEndian);
        fit.data(3, record(0));
        fit.data(3, record(1));
        // There is a four-second gap after record(1). Timestamps are not renumbered, so point 2
        // keeps 5.0.
        fit.data(3, record(5));
        const FitReadResult r = readFitFile(fit.file());
        QCOMPARE(r.points.size(), 3u);
        QCOMPARE(r.startTimeUtc, T0);
        QCOMPARE(r.points[2].timestamp, 5.0);
        const TelemetryPoint &p = r.points[1];
        QCOMPARE(p.timestamp, 1.0);
        // Storing degrees as semicircles rounds to whole units, hence the 1e-7 degree tolerance
        // instead of exact equality.
        QVERIFY(near(p.lat, 46.5, 1e-7));
        QVERIFY(near(p.lon, 7.25, 1e-7));
        QVERIFY(near(p.elevation, 412.4, 1e-9));
        QCOMPARE(p.heartRate, 140.0);
        QCOMPARE(p.cadence, 88.0);
        QVERIFY(near(p.distance, 1234.56));
        // The reader reports speed in km/h: 9.876 m/s × 3.6 = 35.5536.
        QVERIFY(near(p.speed, 9.876 * 3.6));
        QCOMPARE(p.power, 321.0);
        QCOMPARE(p.temperature, -4.0);
    }

    void invalidValuesAreAbsent()
    {
        FitBuilder fit;
        fit.define(0, 20, RECORD_FIELDS);
        // Every field at its invalid sentinel but the time; heart rate 0 means a lost strap.
        fit.data(0, {fitTime(T0), 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFF, 0, 0xFF, 0xFFFFFFFF, 0xFFFF, 0xFFFF, 0x7F});
        // The second record has heart rate at its 0xFF sentinel but cadence and power at 0. It is
        // kept as a point, while the first record, whose only valid reading was the time, is
        // dropped.
        fit.data(0, {fitTime(T0) + 1, 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFF, 0xFF, 0, 0xFFFFFFFF, 0xFFFF, 0, 0x7F});
        const FitReadResult r = readFitFile(fit.file());
        QCOMPARE(r.points.size(), 1u); // the first record measured nothing at all
        const TelemetryPoint &p = r.points[0];
        // The kept point's time is T0 + 1, yet its timestamp is 0, so the dropped first record
        // does not set the origin.
        QCOMPARE(p.timestamp, 0.0); // times count from the first record that has one
        QCOMPARE(p.lat, std::nullopt);
        QCOMPARE(p.elevation, std::nullopt);
        QCOMPARE(p.heartRate, std::nullopt);
        QCOMPARE(p.temperature, std::nullopt);
        QCOMPARE(p.cadence, 0.0); // coasting is a reading
        QCOMPARE(p.power, 0.0);
        QCOMPARE(p.distance, 0.0); // filled in: nothing measured, nothing travelled
    }

    // Fields 78 and 73 are 32-bit altitude and speed. When valid they take precedence over the
    // 16-bit fields 2 and 6 of the same record; at the 0xFFFFFFFF sentinel the 16-bit values are
    // used instead.
    void enhancedFieldsWin()
    {
        FitBuilder fit;
        fit.define(0, 20, {{253, 4, FitUint32}, {2, 2, FitUint16}, {78, 4, FitUint32}, {6, 2, FitUint16},
                           {73, 4, FitUint32}});
        // The 32-bit values are decoded as (47500 / 5) − 500 = 9000 m and 70000 / 1000 = 70 m/s,
        // replacing the 16-bit 100 m and 1 m/s.
        fit.data(0, {fitTime(T0), (100 + 500) * 5, (9000 + 500) * 5, 1000, 70000});
        // The 32-bit fields are invalid here, so the reader falls back to (3000 / 5) − 500 = 100 m
        // and 1000 / 1000 = 1 m/s, which is 3.6 km/h.
        fit.data(0, {fitTime(T0) + 1, (100 + 500) * 5, 0xFFFFFFFF, 1000, 0xFFFFFFFF});
        const FitReadResult r = readFitFile(fit.file());
        QCOMPARE(r.points.size(), 2u);
        QVERIFY(near(r.points[0].elevation, 9000)); // above what 16 bits can hold
        QVERIFY(near(r.points[0].speed, 70 * 3.6));
        QVERIFY(near(r.points[1].elevation, 100));
        QVERIFY(near(r.points[1].speed, 3.6));
    }

    void compressedTimestamps()
    {
        FitBuilder fit;
        // Local type 0 carries a full timestamp. Local type 1 has only power, so its times come
        // from compressed headers or from the last known time.
        fit.define(0, 20, {{253, 4, FitUint32}, {7, 2, FitUint16}});
        fit.define(1, 20, {{7, 2, FitUint16}});
        const std::int64_t start = fitTime(T0);          // its low five bits
        const int low = static_cast<int>(start & 0x1F);  // are the base of the offsets
        fit.data(0, {start, 100});
        fit.compressed(1, (low + 3) & 0x1F, {110});      // 3 s later
        fit.compressed(1, (low + 3) & 0x1F, {120});      // same second again
        // The offset of each compressed header is five bits of seconds, taken modulo 32 against
        // the last time. The last time is start + 3, and low − (low + 3) mod 32 = 29, so 3 + 29 =
        // 32 s.
        fit.compressed(1, low, {130});                   // offset below the last: the 32 s roll over
        fit.data(1, {140});                              // a normal header without a time: the last one
        const FitReadResult r = readFitFile(fit.file());
        QCOMPARE(r.points.size(), 5u);
        const double expected[] = {0, 3, 3, 32, 32};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(r.points[i].timestamp, expected[i]);
    }

    void developerFieldsAreSkipped()
    {
        FitBuilder fit;
        // The last argument adds developer fields of 4 and 3 bytes after the normal fields.
        fit.define(0, 20, {{253, 4, FitUint32}, {7, 2, FitUint16}}, false, {{0, 4, 0}, {1, 3, 0}});
        // The reader must step over these seven developer bytes. If it did not, the next record's
        // time and power would be read from the wrong offset, and point 1 would not show 260 W at
        // 1 s.
        fit.data(0, {fitTime(T0), 250, 0x11223344, 0x556677});
        fit.data(0, {fitTime(T0) + 1, 260, 0, 0});
        const FitReadResult r = readFitFile(fit.file());
        QCOMPARE(r.points.size(), 2u);
        QCOMPARE(r.points[1].power, 260.0);
        QCOMPARE(r.points[1].timestamp, 1.0);
    }

    void compressedSpeedDistance()
    {
        // 12 bits of speed (1/100 m/s) and 12 bits of distance (1/16 m) that roll over at 256 m.
        auto packed = [](int speed, int distance) {
            // Byte 0 holds the low 8 bits of speed. Byte 1 holds speed bits 8–11 in its low nibble
            // and distance bits 0–3 in its high nibble. Byte 2 holds distance bits 4–11. For
            // example, packed(354, 0) gives bytes 0x62, 0x01, 0x00, decoded as 3.54 m/s.
            return std::int64_t(speed & 0xFF) | (std::int64_t(((speed >> 8) & 0x0F) | ((distance & 0x0F) << 4)) << 8)
                | (std::int64_t((distance >> 4) & 0xFF) << 16);
        };
        FitBuilder fit;
        fit.define(0, 20, {{253, 4, FitUint32}, {8, 3, FitByte}});
        fit.data(0, {fitTime(T0), packed(354, 0)});
        fit.data(0, {fitTime(T0) + 60, packed(355, 4000)});
        // Distance 100 is below the previous 4000, so the reader adds 4096. That gives 4196 / 16 =
        // 262.25 m.
        fit.data(0, {fitTime(T0) + 120, packed(0, 100)}); // rolled over: 4096 + 100
        const FitReadResult r = readFitFile(fit.file());
        QCOMPARE(r.points.size(), 3u);
        QVERIFY(near(r.points[0].speed, 3.54 * 3.6));
        QVERIFY(near(r.points[1].distance, 4000 / 16.0));
        QVERIFY(near(r.points[2].distance, 4196 / 16.0));
    }

    void chainedFiles()
    {
        FitBuilder a, b;
        a.define(0, 20, RECORD_FIELDS);
        a.data(0, record(0));
        // File b uses local type 0 with a different field list. If a's definition were kept, b's
        // record would be misread.
        b.define(0, 20, {{253, 4, FitUint32}, {7, 2, FitUint16}}); // definitions do not carry over
        b.data(0, {fitTime(T0) + 10, 99});
        // The two files have headers of 14 and 12 bytes, so the reader must take each header's
        // size from the bytes. Point 1's time of 10 s counts from a's record.
        const FitReadResult r = readFitFile(a.file(14) + b.file(12));
        QCOMPARE(r.points.size(), 2u);
        QCOMPARE(r.points[1].timestamp, 10.0);
        QCOMPARE(r.points[1].power, 99.0);
    }

    void timestampsOfOtherTypes()
    {
        // A damaged definition may give the time field a signed type; a negative time is no time.
        FitBuilder fit;
        fit.define(0, 20, {{253, 4, FitSint32}, {7, 2, FitUint16}});
        // The negative value -3536 gives a point without a time. Three points are still expected,
        // and both the start and the relative times come from the later records.
        fit.data(0, {-3536, 200});
        fit.data(0, {fitTime(T0), 210});
        fit.data(0, {fitTime(T0) + 2, 220});
        const FitReadResult r = readFitFile(fit.file());
        QCOMPARE(r.points.size(), 3u);
        QCOMPARE(r.startTimeUtc, T0);
        QCOMPARE(r.points[2].timestamp, 2.0);
    }

    void deviceTimeIsNoStartTime()
    {
        FitBuilder fit;
        fit.define(0, 20, {{253, 4, FitUint32}, {7, 2, FitUint16}});
        // These values are far below fitTime(T0). The reader sets no absolute start, but it still
        // measures point 1 at 1 s after point 0.
        fit.data(0, {1000, 200}); // seconds since the device powered on
        fit.data(0, {1001, 210});
        const FitReadResult r = readFitFile(fit.file());
        QCOMPARE(r.points.size(), 2u);
        QCOMPARE(r.startTimeUtc, std::nullopt);
        QCOMPARE(r.points[1].timestamp, 1.0);
    }

    void crcMismatchStillReads()
    {
        FitBuilder fit;
        fit.define(0, 20, RECORD_FIELDS);
        fit.data(0, record(0));
        // Passing false makes the file CRC wrong. The reader logs this and still returns the
        // record.
        QByteArray bytes = fit.file(14, false);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^FIT file detected: header=14, data=\\d+ bytes$"));
        QTest::ignoreMessage(QtWarningMsg, "FIT file CRC does not match; reading the data anyway");
        QCOMPARE(readFitFile(bytes).points.size(), 1u);

        // Bytes 12 and 13 of a 14-byte header hold its CRC, low byte first. XOR with 0x0101
        // changes both bytes, so the CRC passed to file() no longer matches.
        const quint16 rightHeaderCrc = quint16(uchar(bytes[12]) | uchar(bytes[13]) << 8);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^FIT file detected"));
        QTest::ignoreMessage(QtWarningMsg, "FIT header CRC does not match; reading the data anyway");
        QCOMPARE(readFitFile(fit.file(14, true, rightHeaderCrc ^ 0x0101)).points.size(), 1u);

        // From here on, any warning mentioning CRC fails the test. A header CRC of 0 and a 12-byte
        // header, which has no header CRC, must both pass quietly.
        QTest::failOnWarning(QRegularExpression("CRC"));
        QCOMPARE(readFitFile(fit.file(14, true, 0)).points.size(), 1u); // 0: no header CRC computed
        QCOMPARE(readFitFile(fit.file(12, true)).points.size(), 1u);
    }

    void headerChecks()
    {
        QTest::failOnWarning(QRegularExpression("."));
        // Headers of 11 and 5 bytes are not accepted sizes. The reader returns no points and logs
        // nothing.
        QCOMPARE(readFitFile(QByteArray("\x0B", 1) + QByteArray(30, 'x')).points.size(), 0u); // silently
        QCOMPARE(readFitFile(QByteArray("\x05", 1)).points.size(), 0u);
    }

    void notAFitFile()
    {
        QTest::ignoreMessage(QtWarningMsg, "Not a valid FIT file, generating sample data");
        // The 14-byte header is well formed apart from the text at bytes 8 to 11, which differs
        // from the ".FIT" written in randomBytesNeverCrash. The reader reports this as not a FIT
        // file.
        QCOMPARE(readFitFile(QByteArray("\x0E\x10\x00\x00\x00\x00\x00\x00.GPX\x00\x00", 14)).points.size(), 0u);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^FIT parsing error: "));
        // Three bytes, and then an empty array, are too short to hold a header. Both end in a
        // parsing-error warning.
        QCOMPARE(readFitFile(QByteArray("\x0E\x10\x00", 3)).points.size(), 0u);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^FIT parsing error: "));
        QCOMPARE(readFitFile(QByteArray()).points.size(), 0u);
    }

    void truncatedKeepsEarlierRecords()
    {
        FitBuilder fit;
        fit.define(0, 20, RECORD_FIELDS);
        for (int i = 0; i < 10; ++i)
            fit.data(0, record(i));
        const QByteArray whole = fit.file();
        // Cut in the middle of the eighth record.
        const int recordBytes = 1 + 4 + 4 + 4 + 2 + 1 + 1 + 4 + 2 + 2 + 1;
        // A definition has six fixed bytes and three per field: 6 + 3 × 10 = 36.
        const int definitionBytes = 6 + 3 * int(RECORD_FIELDS.size());
        // 14 + 36 + 7 × 26 + 5 = 237 bytes, which ends five bytes into the eighth record. Seven
        // whole records remain, the last at 6 s.
        const QByteArray cut = whole.left(14 + definitionBytes + 7 * recordBytes + 5);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^FIT file detected"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^FIT file is cut short"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^FIT data stops early \\(message cut short"));
        const FitReadResult r = readFitFile(cut);
        QCOMPARE(r.points.size(), 7u);
        QCOMPARE(r.points.back().timestamp, 6.0);
    }

    void absurdDefinitions()
    {
        // A definition of 255 fields of 255 bytes each (65 KB a message) over a few bytes of data,
        // and a header that claims 4 GB of data: nothing is allocated from these numbers.
        FitBuilder fit;
        std::vector<FitField> huge(255, FitField{7, 255, FitUint16});
        fit.define(0, 20, huge);
        fit.data(0, {});
        // The cut keeps the 14-byte header, the definition of 6 + 255 × 3 bytes, and only 100
        // bytes of data.
        QByteArray bytes = fit.file().left(14 + 6 + 255 * 3 + 100);
        // Setting bytes 4 to 7 to 0xFF makes the header's data size read as 0xFFFFFFFF.
        bytes[4] = bytes[5] = bytes[6] = bytes[7] = char(0xFF);
        QCOMPARE(readFitFile(bytes).points.size(), 0u);

        // A data message for a local type never defined stops the reading, keeps what came before.
        FitBuilder undefined;
        undefined.define(0, 20, {{253, 4, FitUint32}, {7, 2, FitUint16}});
        undefined.data(0, {fitTime(T0), 100});
        undefined.data(0, {fitTime(T0) + 1, 110});
        // The normal header byte 0x05 selects local type 5, which was never defined, followed by
        // three bytes.
        undefined.raw(QByteArray("\x05\x01\x02\x03", 4));
        const FitReadResult r = readFitFile(undefined.file());
        // The record right before an undecodable message is not trusted.
        QCOMPARE(r.points.size(), 1u);
    }

    void randomBytesNeverCrash()
    {
        // Headers that pass the checks over random data: every outcome is fine but a crash.
        QRandomGenerator random(1234);
        for (int i = 0; i < 300; ++i) {
            QByteArray bytes(14 + int(random.bounded(400)), Qt::Uninitialized);
            for (char &c : bytes)
                c = char(random.bounded(256));
            // Header size 14 and the ".FIT" text at offset 8 let each random buffer past the
            // header checks into the data. The fixed seed 1234 makes every run use the same 300
            // buffers.
            bytes[0] = 14;
            bytes.replace(8, 4, ".FIT");
            const FitReadResult r = readFitFile(bytes);
            // Whatever points the random data yields, none may carry an infinite or NaN time.
            for (const TelemetryPoint &p : r.points)
                QVERIFY(std::isfinite(p.timestamp));
        }
    }

    void realWorldAgainstRecordDumps_data()
    {
        QTest::addColumn<QString>("fit");
        QTest::addColumn<QString>("csv");
        QTest::newRow("Edge 820") << "fit/garmin-edge-820-bike.fit" << "fit/garmin-edge-820-bike-records.csv";
        QTest::newRow("Fenix 5") << "fit/garmin-fenix-5-bike.fit" << "fit/garmin-fenix-5-bike-records.csv";
        QTest::newRow("Edge 500") << "fit/garmin-edge-500-activity.fit" << "fit/garmin-edge-500-activity-records.csv";
        QTest::newRow("compressed speed and distance") << "fit/compressed-speed-distance.fit"
                                                       << "fit/compressed-speed-distance-records.csv";
    }
    void realWorldAgainstRecordDumps()
    {
        QFETCH(QString, fit);
        QFETCH(QString, csv);
        const QByteArray bytes = readFile(realWorld(fit));
        const QByteArray dump = readFile(realWorld(csv));
        if (bytes.isEmpty() || dump.isEmpty())
            QSKIP("real-world files not present");
        QTest::failOnWarning(QRegularExpression("."));
        const FitReadResult r = readFitFile(bytes);

        // The first line of the dump is the header. Its names are trimmed and lower-cased before
        // columns are looked up.
        QList<QByteArray> lines = dump.trimmed().split('\n');
        QStringList header;
        for (const QByteArray &h : lines.takeFirst().split(','))
            header.append(QString::fromUtf8(h).trimmed().toLower());
        // Columns are found by name prefix, and an unknown prefix gives -1, which expect()
        // ignores.
        auto column = [&](const QString &prefix) { return header.indexOf(QRegularExpression("^" + prefix)); };
        const qsizetype time = column("timestamp"), hr = column("heart"), cad = column("cadence"),
                        speed = column("speed"), dist = column("distance"), lat = column("position_lat"),
                        lon = column("position_long"), alt = column("altitude"), temp = column("temperature");
        // Each CSV row must match exactly one point, in the same order.
        QCOMPARE(int(r.points.size()), int(lines.size()));
        double first = 0;
        QStringList previous;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QStringList v = QString::fromUtf8(lines[i]).split(QLatin1Char(','));
            // The guard stores this row as previous at the end of each iteration. This lets the
            // next row spot values carried over from this one.
            const auto rowDone = qScopeGuard([&] { previous = v; });
            const TelemetryPoint &p = r.points[std::size_t(i)];
            const QString where = QStringLiteral("%1 row %2").arg(csv).arg(i);
            // col is a column index, got is the reader's value, and the CSV text is multiplied by
            // scale before comparing within tolerance.
            auto expect = [&](qsizetype col, const std::optional<double> &got, double scale, double tolerance) {
                if (col < 0)
                    return;
                const QString text = v.value(col).trimmed();
                if (text.isEmpty() || text == QLatin1String("null") || text == QLatin1String("None")) {
                    // The reader always fills in distance and speed, so an empty dump cell says
                    // nothing about them. Every other column must be absent when empty.
                    if (col != dist && col != speed) // those two are filled in when missing
                        QVERIFY2(!got, qPrintable(where + " column " + header[col]));
                    return;
                }
                const double want = text.toDouble() * scale;
                // The dumps carry the last valid value over a record's invalid one; the reader
                // must report those as absent.
                if (!got && i > 0 && previous.value(col).trimmed() == text)
                    return;
                // A heart rate of 0 in the dump must come out absent from the reader.
                if (col == hr && want == 0) {
                    QVERIFY2(!got, qPrintable(where));
                    return;
                }
                QVERIFY2(got && std::fabs(*got - want) <= tolerance,
                         qPrintable(where + " column " + header[col] + ": " + QString::number(got.value_or(NAN))
                                    + " vs " + QString::number(want)));
            };
            // Both sides use relative times, so each row's time is measured from row 0.
            const double t = csvTime(v[time]);
            if (i == 0)
                first = t;
            QCOMPARE(p.timestamp, t - first);
            expect(hr, p.heartRate, 1, 0);
            expect(cad, p.cadence, 1, 0);
            expect(speed, p.speed, 3.6, 1e-9);
            expect(dist, p.distance, 1, 1e-9);
            // The dump gives positions in semicircles. Multiplying by 180 / 2^31 turns them into
            // degrees.
            expect(lat, p.lat, 180.0 / 2147483648.0, 1e-12);
            expect(lon, p.lon, 180.0 / 2147483648.0, 1e-12);
            expect(alt, p.elevation, 1, 1e-9);
            expect(temp, p.temperature, 1, 0);
        }
    }

    void realWorldFiles_data()
    {
        QTest::addColumn<QString>("file");
        // power tells whether at least one point of the file must carry a power value.
        QTest::addColumn<bool>("power");
        QTest::newRow("Edge 810 with Vector") << "fit/Edge810-Vector-2013-08-16-15-35-10.fit" << true;
        QTest::newRow("Wahoo ELEMNT, developer fields") << "fit/2019-02-17-062644-ELEMNT-297E-195-0.fit" << true;
        QTest::newRow("indoor trainer") << "fit/sample-activity-indoor-trainer.fit" << true;
        QTest::newRow("COROS misaligned fields") << "fit/coros-pace-2-cycling-misaligned-fields.fit" << false;
        QTest::newRow("several FIT files chained") << "fit/sample_mulitple_header.fit" << false;
        QTest::newRow("bad file CRC") << "fit-broken/activity-filecrc.fit" << false;
        QTest::newRow("corrupt header") << "fit-broken/activity-settings-corruptheader.fit" << false;
        QTest::newRow("unexpected end") << "fit-broken/activity-unexpected-eof.fit" << false;
        QTest::newRow("unterminated") << "fit-broken/nick.fit" << true;
        QTest::newRow("null compressed speed") << "fit-broken/null_compressed_speed_dist.fit" << true;
        QTest::newRow("Strava app, damaged") << "fit-broken/strava-android-app-201.10-b1218918.fit" << false;
    }
    void realWorldFiles()
    {
        QFETCH(QString, file);
        QFETCH(bool, power);
        const QByteArray bytes = readFile(realWorld(file));
        if (bytes.isEmpty())
            QSKIP("real-world files not present");
        const FitReadResult r = readFitFile(bytes);
        // These are loose bounds. The start must lie between 1.2e9 and 1.8e9 Unix seconds, every
        // relative time must fall within two days, and every point must have a non-negative
        // distance.
        QVERIFY(r.points.size() > 10);
        QVERIFY(r.startTimeUtc && *r.startTimeUtc > 1.2e9 && *r.startTimeUtc < 1.8e9);
        bool anyPower = false;
        for (std::size_t i = 0; i < r.points.size(); ++i) {
            const TelemetryPoint &p = r.points[i];
            // The test of the optional checks presence only, so a point whose power is present at
            // 0 also counts.
            anyPower = anyPower || p.power;
            QVERIFY2(p.timestamp >= 0 && p.timestamp < 2 * 86400, qPrintable(QString::number(i)));
            QVERIFY(p.distance && *p.distance >= 0);
            if (p.lat)
                QVERIFY(std::fabs(*p.lat) <= 90 && std::fabs(*p.lon) <= 180);
        }
        QCOMPARE(anyPower, power);
    }
};

// This runs the tests without a GUI application object. The .moc include supplies the meta-object
// code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestFit)
#include "tst_fit.moc"
