/*
 * Starts the built app as real offscreen processes that share a private runtime folder. The tests
 * check that a second launch hands its arguments to the running copy over a local socket and exits
 * with 0. The running copy must log only the first deep link, with its query values redacted. The
 * tests also check that the socket is user-only, that junk deliveries are ignored and that a
 * missing QML folder exits with 101. Each test starts the first instance, waits until its socket
 * accepts, acts, then stops it and reads its stderr as the log. SingleInstance is also driven
 * in-process.
 */
#include "host/SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using gf::host::SingleInstance;

namespace {

// GEARFRAME_BIN_DIR is a compile-time path to the built program.
const QString kApp = QStringLiteral(GEARFRAME_BIN_DIR "/gearframe");
const QString kLink = QStringLiteral("gearframe://auth/callback?strava_access=SECRET123&nonce=n0nce");
// How kLink must appear in the log: every query value replaced by [redacted].
const QString kLoggedLink = QStringLiteral("gearframe://auth/callback?strava_access=[redacted]&nonce=[redacted]");

} // namespace

// Starts real Gearframe processes (offscreen) that share a private runtime folder.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private:
    // One folder for the whole test case. Each test stops its first instance, so the next one
    // starts fresh.
    QTemporaryDir m_runtime;

    // XDG_RUNTIME_DIR puts the app's socket in the temporary folder, away from any other running
    // copy. GEARFRAME_QML_DIR is removed so views come from the compiled-in files unless a test
    // sets it.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.remove(QStringLiteral("GEARFRAME_QML_DIR"));
        return env;
    }
    QString socketPath() const { return m_runtime.filePath(QStringLiteral("com.gearframe.app.instance")); }

    // The first instance, running once its socket answers.
    bool startFirst(QProcess &first, const QStringList &arguments = {})
    {
        first.setProcessEnvironment(environment());
        first.setProcessChannelMode(QProcess::SeparateChannels);
        first.start(kApp, arguments);
        if (!first.waitForStarted(10000))
            return false;
        QLocalSocket probe;
        // Up to 200 tries of a 100 ms connect plus a 50 ms wait, about 30 seconds, for the socket
        // to accept.
        for (int i = 0; i < 200; ++i) {
            probe.connectToServer(socketPath());
            if (probe.waitForConnected(100)) {
                // abort drops the probe without sending anything.
                probe.abort();
                return true;
            }
            QTest::qWait(50);
        }
        return false;
    }

    // Returns the second process's exit code, -1 if it runs past 20 seconds, or -2 if it did not
    // exit normally.
    int launchSecond(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(kApp, arguments);
        if (!second.waitForFinished(20000))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
    }

    static QString stopAndCollect(QProcess &process)
    {
        // Asks the process to end, and kills it if it has not ended after five seconds. stderr is
        // read only after that, so it holds the whole log.
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
        return QString::fromLocal8Bit(process.readAllStandardError());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // Makes the runtime folder owner-only, as the XDG rules require of a runtime directory.
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(QFile::exists(kApp), qPrintable(kApp));
    }

    void secondLaunchForwardsFirstAddressOnce()
    {
        QProcess first;
        QVERIFY(startFirst(first));
        // Two links are passed, but the running copy must log only the first one, and never the
        // secret value.
        QCOMPARE(launchSecond({kLink, QStringLiteral("gearframe://second")}), 0);
        // Lets the first instance handle the delivery before it is stopped.
        QTest::qWait(500);
        const QString log = stopAndCollect(first);
        QCOMPARE(log.count(QStringLiteral("Deep link received: ")), 1);
        QVERIFY2(log.contains(QStringLiteral("Deep link received: ") + kLoggedLink), qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("SECRET123")));
        QVERIFY(!log.contains(QStringLiteral("gearframe://second")));
    }

    void socketIsPrivateToTheUser()
    {
        QProcess first;
        QVERIFY(startFirst(first));
        const QFile::Permissions permissions = QFileInfo(socketPath()).permissions();
        // The socket file must have no read or write bits for group or others.
        QVERIFY(!(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        stopAndCollect(first);
    }

    void unreadableDeliveryIsIgnored()
    {
        QProcess first;
        QVERIFY(startFirst(first));
        // The junk, each sent on its own connection: text that is not JSON, JSON whose addresses
        // is not a list, and 100000 bytes of x.
        for (const QByteArray &junk : {QByteArray("not json at all"), QByteArray("{\"addresses\": 5}"),
                                       QByteArray(100000, 'x')}) {
            QLocalSocket socket;
            socket.connectToServer(socketPath());
            QVERIFY(socket.waitForConnected(2000));
            socket.write(junk);
            socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
        }
        // After the junk, a real delivery must still be logged exactly once, and the process must
        // still be running.
        QCOMPARE(launchSecond({kLink}), 0);
        QTest::qWait(500);
        QCOMPARE(first.state(), QProcess::Running);
        const QString log = stopAndCollect(first);
        QCOMPARE(log.count(QStringLiteral("Deep link received: ")), 1);
    }

    void startedWithAddressLogsItRedacted()
    {
        QProcess first;
        // The link given at startup must be logged redacted, just like a forwarded one.
        QVERIFY(startFirst(first, {kLink}));
        QTest::qWait(300);
        const QString log = stopAndCollect(first);
        QVERIFY2(log.contains(QStringLiteral("App started with deep link: ") + kLoggedLink), qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("SECRET123")));
    }

    void deliveryReachesARunningInstanceInProcess()
    {
        // Both objects use the same path: the first listens, and the second forwards to it.
        // launched carries the forwarded list in its original order.
        SingleInstance primary(m_runtime.filePath(QStringLiteral("inproc.sock")));
        QVERIFY(primary.listen());
        QSignalSpy launched(&primary, &SingleInstance::launched);
        SingleInstance later(m_runtime.filePath(QStringLiteral("inproc.sock")));
        QVERIFY(later.forwardToRunning({kLink, QStringLiteral("gearframe://b")}));
        QTRY_COMPARE(launched.count(), 1);
        // The first emission's first argument is the string list.
        QCOMPARE(launched.first().first().toStringList(), (QStringList{kLink, QStringLiteral("gearframe://b")}));
        SingleInstance nobody(m_runtime.filePath(QStringLiteral("nobody.sock")));
        // With nothing listening at the path, forwarding fails within 200 ms.
        QVERIFY(!nobody.forwardToRunning({kLink}, 200));
    }

    void brokenConfigurationExits101()
    {
        QProcess app;
        QProcessEnvironment env = environment();
        // Points the QML folder at a path that does not exist, which must end startup with code
        // 101 and a message on stderr.
        env.insert(QStringLiteral("GEARFRAME_QML_DIR"), m_runtime.filePath(QStringLiteral("no-such-folder")));
        app.setProcessEnvironment(env);
        app.start(kApp, {});
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitCode(), 101);
        QVERIFY(QString::fromLocal8Bit(app.readAllStandardError()).contains(QStringLiteral("configuration failed")));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
