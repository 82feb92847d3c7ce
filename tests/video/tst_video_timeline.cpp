// Recording times from names, name orders and the clip time line. Runs with TZ=UTC-2 (two hours
// ahead of UTC), so local recording times differ from UTC ones.
#include "LogCapture.h"
#include "video/ClipTimeline.h"
#include "video/ClipTimestamp.h"
#include "video/NameOrder.h"
#include "video/TimestampSync.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtTest>

using namespace gf;

namespace {

// Builds epoch seconds from a UTC wall time. All expected values are written in UTC, so a name
// holding 08:30 local time is expected as 06:30 here, under the runner's two-hour zone.
qint64 utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toSecsSinceEpoch();
}

// Makes a clip with a fresh id from newClipId, a file URL under /clips/ built from the name, and
// its last field left empty; only the name matters to the functions tested below.
VideoClip clip(const QString &name)
{
    return VideoClip{newClipId(), name, QStringLiteral("file:///clips/") + name, std::nullopt};
}

// Reduces clips to their names so that orders can be compared as plain string lists.
QStringList names(const QList<VideoClip> &clips)
{
    QStringList out;
    for (const VideoClip &c : clips)
        out << c.name;
    return out;
}

} // namespace

class TestVideoTimeline : public QObject
{
    Q_OBJECT
private slots:
    // Fails early if the runner's zone is not UTC+2 on a June date, since every expected UTC value
    // below assumes that two-hour shift.
    void initTestCase()
    {
        // The whole file relies on the zone the test runner sets.
        QCOMPARE(QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::LocalTime).offsetFromUtc(), 7200);
    }

    // "anywhere" is parseClipTimestamp, which accepts a 14-digit run at any point in the name;
    // "leading" is parseLeadingTimestamp, which only accepts one at the start. An underscore
    // splits the run so no time is found, extra digits past 14 are ignored, and fullwidth digits
    // do not count as digits.
    void recordingTimes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<qint64>>("anywhere");
        QTest::addColumn<std::optional<qint64>>("leading");
        const std::optional<qint64> none;
        const qint64 at0830 = utc(2024, 6, 1, 6, 30, 0);
        QTest::addRow("plain") << "20240601083000.mp4" << std::optional(at0830) << std::optional(at0830);
        QTest::addRow("prefixed") << "GOPR20240601083000.mp4" << std::optional(at0830) << none;
        QTest::addRow("separator") << "20240601_083000.mp4" << none << none;
        QTest::addRow("16-digit run") << "2024060108300012.mp4" << std::optional(at0830) << std::optional(at0830);
        QTest::addRow("13 digits") << "2024060108300.mp4" << none << none;
        QTest::addRow("second run counts when first is short")
            << "cam7_20240601083000.mov" << std::optional(at0830) << none;
        // Out-of-range fields roll over rather than fail. Month 13 of 2024 becomes January 2025,
        // and day 32 of January becomes 1 February. Hour 24 minute 60 is 01:00 local on 2 June,
        // which is 23:00 UTC on 1 June. Month 00 gives 15 December 2023 00:00 local, which is
        // 22:00 UTC on the 14th.
        QTest::addRow("month 13") << "20241301083000.mp4" << std::optional(utc(2025, 1, 1, 6, 30, 0))
                                  << std::optional(utc(2025, 1, 1, 6, 30, 0));
        QTest::addRow("day 32") << "20240132083000.mp4" << std::optional(utc(2024, 2, 1, 6, 30, 0))
                                << std::optional(utc(2024, 2, 1, 6, 30, 0));
        QTest::addRow("hour 24 minute 60") << "20240601246000.mp4" << std::optional(utc(2024, 6, 1, 23, 0, 0))
                                           << std::optional(utc(2024, 6, 1, 23, 0, 0));
        QTest::addRow("month 00") << "20240015000000.mp4" << std::optional(utc(2023, 12, 14, 22, 0, 0))
                                  << std::optional(utc(2023, 12, 14, 22, 0, 0));
        QTest::addRow("fullwidth digits") << QStringLiteral("２０２４０６０１０８３０００.mp4") << none << none;
        QTest::addRow("no digits") << "intro.mp4" << none << none;
        QTest::addRow("empty") << "" << none << none;
    }
    void recordingTimes()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<qint64>, anywhere);
        QFETCH(std::optional<qint64>, leading);
        QCOMPARE(parseClipTimestamp(name), anywhere);
        QCOMPARE(parseLeadingTimestamp(name), leading);
    }

    // Ids have the form video-<13-digit millisecond time>-<counter>. Two back-to-back calls must
    // differ by exactly one in the counter, and the time part must lie within a minute of now.
    void clipIds()
    {
        const QString a = newClipId();
        const QString b = newClipId();
        static const QRegularExpression shape(QStringLiteral("^video-(\\d{13})-(\\d+)$"));
        const auto ma = shape.match(a);
        const auto mb = shape.match(b);
        QVERIFY2(ma.hasMatch(), qPrintable(a));
        QVERIFY2(mb.hasMatch(), qPrintable(b));
        QCOMPARE(mb.captured(2).toULongLong(), ma.captured(2).toULongLong() + 1);
        QVERIFY(qAbs(ma.captured(1).toLongLong() - QDateTime::currentMSecsSinceEpoch()) < 60000);
    }

    // Natural order compares digit runs by value (clip2 before clip10), while plain order compares
    // character by character (a10 before a9). Both put b.mp4 before B2.mp4, which a case-sensitive
    // code-point compare would reverse because 'B' sorts before 'b'.
    void nameOrders_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("natural");
        QTest::addColumn<QStringList>("plain");
        QTest::addRow("numbers") << QStringList{"clip10.mp4", "clip2.mp4", "clip1.mp4"}
                                 << QStringList{"clip1.mp4", "clip2.mp4", "clip10.mp4"}
                                 << QStringList{"clip1.mp4", "clip10.mp4", "clip2.mp4"};
        QTest::addRow("case and letters") << QStringList{"b.mp4", "B2.mp4", "a10.mp4", "a9.mp4"}
                                          << QStringList{"a9.mp4", "a10.mp4", "b.mp4", "B2.mp4"}
                                          << QStringList{"a10.mp4", "a9.mp4", "b.mp4", "B2.mp4"};
    }
    void nameOrders()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, natural);
        QFETCH(QStringList, plain);
        QList<VideoClip> clips;
        for (const QString &n : given)
            clips << clip(n);
        QCOMPARE(names(sortedByNaturalName(clips)), natural);
        QCOMPARE(names(sortedByPlainName(clips)), plain);
    }

    // Times come from the anywhere parse, so B_20240601083000 still gets a time. Offsets are
    // measured from the earliest clip: 08:35 minus 08:30 gives 300 s. Clips with no time get
    // offset 0 and an empty timestamp.
    void orderByRecordingTime()
    {
        const QList<VideoClip> clips{clip("20240601083500.mp4"), clip("intro.mp4"), clip("20240601083000.mp4"),
                                     clip("outro.mp4"), clip("B_20240601083000.mp4")};
        const QList<ClipOffsetEntry> entries = orderClipsByRecordingTime(clips);
        QStringList order;
        QList<double> offsets;
        for (const ClipOffsetEntry &e : entries) {
            order << e.video.name;
            offsets << e.offsetFromFirst;
        }
        // Equal times keep the list's order; clips without a time follow in list order.
        QCOMPARE(order, (QStringList{"20240601083000.mp4", "B_20240601083000.mp4", "20240601083500.mp4",
                                     "intro.mp4", "outro.mp4"}));
        QCOMPARE(offsets, (QList<double>{0, 0, 300, 0, 0}));
        QVERIFY(!entries.at(3).timestamp);
        QCOMPARE(entries.at(0).timestamp, std::optional(utc(2024, 6, 1, 6, 30, 0)));
        QVERIFY(orderClipsByRecordingTime({}).isEmpty());

        // Looks clips up by id. Clip 0 (08:35) gives 300, and intro.mp4, which has no time, gives
        // 0. An unknown id also gives 0 rather than failing.
        QCOMPARE(offsetFromFirst(clips.at(0).id, clips), 300.0);
        QCOMPARE(offsetFromFirst(clips.at(1).id, clips), 0.0);
        QCOMPARE(offsetFromFirst(QStringLiteral("video-unknown"), clips), 0.0);
    }

    // The expected offset is the earliest clip's UTC time minus the ride start. 08:30:15 local is
    // 06:30:15 UTC, giving +15. 08:29:45 beats 08:35:00 and gives -15, and intro.mp4 is skipped.
    void timestampAutoSync_data()
    {
        QTest::addColumn<QStringList>("clipNames");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::addColumn<QString>("firstClip");
        QTest::addRow("15 s after a 06:30 UTC start")
            << QStringList{"20240601083015.mp4"} << std::optional(15.0) << "20240601083015.mp4";
        QTest::addRow("earliest of several wins")
            << QStringList{"intro.mp4", "20240601083500.mp4", "20240601082945.mp4"} << std::optional(-15.0)
            << "20240601082945.mp4";
        QTest::addRow("separator carries no time")
            << QStringList{"20240601_083015.mp4"} << std::optional<double>() << QString();
        QTest::addRow("no clips") << QStringList{} << std::optional<double>() << QString();
    }
    void timestampAutoSync()
    {
        QFETCH(QStringList, clipNames);
        QFETCH(std::optional<double>, expected);
        QFETCH(QString, firstClip);
        QList<VideoClip> clips;
        for (const QString &n : clipNames)
            clips << clip(n);
        // The ride start is passed as epoch seconds in a double.
        const double rideStart = static_cast<double>(utc(2024, 6, 1, 6, 30, 0));
        LogCapture log;
        QCOMPARE(autoSyncFromTimestamps(rideStart, clips), expected);
        // When no offset is found, nothing may be logged at all.
        if (!expected) {
            QVERIFY(log.lines().isEmpty());
            return;
        }
        // Recovers the first clip's epoch from the offset, e.g. 06:30:00 + (-15) is 06:29:45 UTC,
        // which is what the second log line must show.
        const qint64 first = utc(2024, 6, 1, 6, 30, 0) + static_cast<qint64>(*expected);
        // The log must hold exactly these four lines in this order, with the offset printed to one
        // decimal, e.g. "-15.0s".
        QCOMPARE(log.lines(), (QStringList{
                                  QStringLiteral("[Gearframe AutoSync] GPX start (UTC epoch): %1").arg(utc(2024, 6, 1, 6, 30, 0)),
                                  QStringLiteral("[Gearframe AutoSync] First clip filename (UTC epoch): %1").arg(first),
                                  QStringLiteral("[Gearframe AutoSync] Computed baseSyncOffset: %1s")
                                      .arg(*expected, 0, 'f', 1),
                                  QStringLiteral("[Gearframe AutoSync] First clip: ") + firstClip,
                              }));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestVideoTimeline)
#include "tst_video_timeline.moc"
