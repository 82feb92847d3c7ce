// The `gearframe-cli ride-info` command, run as a process like a script would.

#include <QtTest>

namespace {

// Outcome of one CLI run; exitCode stays -1 when the process does not finish, which fails every
// exit-code check below.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run rideInfo(const QStringList &args)
{
    QProcess process;
    // The binary's directory comes from the GEARFRAME_BIN_DIR compile-time macro, and ride-info is
    // always placed before the caller's arguments.
    process.start(QStringLiteral(GEARFRAME_BIN_DIR "/gearframe-cli"), QStringList{"ride-info"} + args);
    Run run;
    // Waits up to 60 s; on timeout the default Run is returned without reading any output.
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class TestRideInfoCli : public QObject
{
    Q_OBJECT
private slots:
    void gpxRide()
    {
        const Run run = rideInfo({QStringLiteral(GEARFRAME_FIXTURES_DIR "/telemetry/garmin-style.gpx")});
        QCOMPARE(run.exitCode, 0);
        // The whole result must be a single JSON line, so the output holds exactly one newline.
        QCOMPARE(run.out.count('\n'), 1);
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(run.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(o["name"].toString(), QStringLiteral("garmin-style.gpx"));
        // toBool(true) makes a missing key read as true, so this check passes only if the key is
        // present and false.
        QCOMPARE(o["sampleData"].toBool(true), false);
        QCOMPARE(o["points"].toInt(), 8);
        QCOMPARE(o["rideStartUtc"].toDouble(), 1717308900.0);
        const QJsonObject stats = o["stats"].toObject();
        // The stats object must have exactly 12 keys, so adding or dropping a field fails here.
        QCOMPARE(stats.keys().size(), 12);
        QCOMPARE(stats["maxPower"].toDouble(), 655.0);
        QCOMPARE(stats["maxHR"].toDouble(), 151.0);
        QCOMPARE(stats["hasPower"].toBool(), true);
        QCOMPARE(stats["totalDuration"].toDouble(), 14.0);
        const QJsonObject power = o["peaks"].toObject()["power"].toObject();
        QCOMPARE(power["value"].toDouble(), 655.0);
        QCOMPARE(power["timestamp"].toDouble(), 8.0);
        QVERIFY(o["peaks"].toObject()["speed"].isObject());
        // Every moment is within 30 s of the first, so each list holds one.
        const QJsonArray moments = o["powerMoments"].toArray();
        QCOMPARE(moments.size(), 1);
        QCOMPARE(moments[0].toObject()["displayValue"].toString(), QStringLiteral("655"));
        QCOMPARE(moments[0].toObject()["unit"].toString(), QStringLiteral("W"));
        QCOMPARE(o["speedMoments"].toArray()[0].toObject()["unit"].toString(), QStringLiteral("km/h"));
    }

    void sampleDataStandsIn()
    {
        QTemporaryDir dir;
        QFile fit(dir.filePath("broken.fit"));
        QVERIFY(fit.open(QIODevice::WriteOnly));
        // A .fit file of 64 identical bytes that the loader cannot parse; the command answers with
        // sample data and exit code 0 rather than an error.
        fit.write(QByteArray(64, '\x0E'));
        fit.close();
        const Run run = rideInfo({fit.fileName()});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(o["name"].toString(), QStringLiteral("broken.fit (sample data)"));
        QCOMPARE(o["sampleData"].toBool(), true);
        QCOMPARE(o["points"].toInt(), 3600);
        // Sample data has no absolute start, which is written as JSON null.
        QVERIFY(o["rideStartUtc"].isNull());
        QVERIFY(run.err.contains("Not a valid FIT file, generating sample data"));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("missing file") << QStringList{"/nonexistent/ride.gpx"};
        // A directory path, which is not a ride file.
        QTest::newRow("not a ride file") << QStringList{QStringLiteral(GEARFRAME_FIXTURES_DIR "/telemetry")};
        QTest::newRow("no file") << QStringList{};
        QTest::newRow("two files") << QStringList{"a.gpx", "b.gpx"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        const Run run = rideInfo(args);
        // Every bad-argument case must exit with code 2 and print nothing on standard output.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QStringList lines = QString::fromUtf8(run.err).split('\n', Qt::SkipEmptyParts);
        // Lines mentioning XDG_RUNTIME_DIR are dropped before counting, so exactly one error line
        // from the command must remain.
        lines.removeIf([](const QString &l) { return l.contains("XDG_RUNTIME_DIR"); });
        QCOMPARE(lines.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRideInfoCli)
#include "tst_ride_info_cli.moc"
