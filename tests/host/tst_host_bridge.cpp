/*
 * Checks `HostBridge`, the object the interface uses to reach the host. Links are opened through
 * an allow-list, and every program-run request is refused. The bridge also carries named events to
 * listeners registered from C++ or from script. A fake opener passed to the constructor records
 * what would have gone to the system, so no browser is started. The event tests rely on the order
 * listen, emit, unlisten and on an event held when it arrives before any listener.
 */
#include "host/HostBridge.h"

#include <QJSEngine>
#include <QTemporaryDir>
#include <QtTest>

using gf::host::HostBridge;

class TestHostBridge : public QObject
{
    Q_OBJECT
private slots:
    // Only lower-case http, https, mailto and tel are opened, and only with a letter, digit or
    // underscore right after the scheme's separator. An empty host, an extra slash, a space, an
    // upper-case scheme or leading whitespace are refused.
    void urlOpenerAllowlist_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https page") << "https://www.strava.com/oauth/authorize?client_id=1" << true;
        QTest::newRow("http page") << "http://example.org" << true;
        QTest::newRow("https + underscore") << "https://_host" << true;
        QTest::newRow("mailto + letter") << "mailto:rider@example.org" << true;
        QTest::newRow("tel + digit") << "tel:0123456" << true;
        QTest::newRow("http alone") << "http://" << false;
        QTest::newRow("https + slash") << "https:///etc/passwd" << false;
        QTest::newRow("mailto + space") << "mailto: x" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("own scheme") << "gearframe://auth/callback" << false;
        QTest::newRow("upper-case scheme") << "HTTPS://example.org" << false;
        QTest::newRow("leading space") << " https://example.org" << false;
        QTest::newRow("empty") << "" << false;
    }
    void urlOpenerAllowlist()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        QStringList handedToSystem;
        HostBridge bridge(nullptr, [&](const QString &a) { handedToSystem.append(a); return true; });
        const gf::Status status = bridge.openUrl(address);
        QCOMPARE(status.ok(), opened);
        // The opener is called with the exact address when allowed and never called otherwise;
        // every refusal carries a message.
        QCOMPARE(handedToSystem, opened ? QStringList{address} : QStringList{});
        if (!opened)
            QVERIFY(!status.error().isEmpty());
    }

    void openerFailureIsReported()
    {
        // An allowed address still fails when the system opener reports failure.
        HostBridge bridge(nullptr, [](const QString &) { return false; });
        const gf::Status status = bridge.openUrl(QStringLiteral("https://www.strava.com"));
        QVERIFY(!status.ok());
        QVERIFY(!status.error().isEmpty());
    }

    void programRunnerRefusesAndStartsNothing()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("ran"));
        HostBridge bridge;
        // Bare names and a full path are all refused, with the program named in the message.
        for (const QString &program : {QStringLiteral("ffprobe"), QStringLiteral("touch"), QStringLiteral("/usr/bin/touch")}) {
            const gf::Status status = bridge.runProgram(program, {marker});
            QVERIFY(!status.ok());
            QVERIFY(status.error().contains(program));
        }
        QCOMPARE(bridge.runProgramFromInterface(QStringLiteral("touch"), {marker}).isEmpty(), false);
        // The wait gives any started process time to create the marker, so its absence shows
        // nothing ran.
        QTest::qWait(50);
        QVERIFY(!QFile::exists(marker));
        // The host goes on: the next request is answered as usual.
        QVERIFY(bridge.openUrl(QStringLiteral("javascript:x")).error().size() > 0);
    }

    void eventsReachListenersUntilTheyStop()
    {
        HostBridge bridge;
        QStringList seen;
        // `listen` returns an id for `unlisten`. Delivery to an existing listener is checked right
        // after emitting, without waiting. Events of other names do not reach it.
        const int id = bridge.listen(QStringLiteral("deep-link"), [&](const QString &p) { seen.append(p); });
        bridge.emitEvent(QStringLiteral("deep-link"), QStringLiteral("a"));
        bridge.emitEvent(QStringLiteral("other"), QStringLiteral("b"));
        bridge.unlisten(id);
        bridge.emitEvent(QStringLiteral("deep-link"), QStringLiteral("c"));
        QCOMPARE(seen, QStringList{QStringLiteral("a")});
    }

    void eventSentBeforeAnyListenerIsHeldOnce()
    {
        HostBridge bridge;
        bridge.emitEvent(QStringLiteral("deep-link"), QStringLiteral("gearframe://auth/callback?nonce=1"));
        QStringList first;
        QStringList second;
        bridge.listen(QStringLiteral("deep-link"), [&](const QString &p) { first.append(p); });
        // The held event is handed over through the event loop, so QTRY_COMPARE waits for it.
        QVERIFY(first.isEmpty()); // handed over after listen() returns, like any event
        QTRY_COMPARE(first, QStringList{QStringLiteral("gearframe://auth/callback?nonce=1")});
        // The held event goes only to the first listener; a later one gets nothing.
        bridge.listen(QStringLiteral("deep-link"), [&](const QString &p) { second.append(p); });
        QTest::qWait(20);
        QVERIFY(second.isEmpty());
    }

    void scriptListenerReceivesEventObject()
    {
        QJSEngine engine;
        HostBridge bridge;
        engine.globalObject().setProperty(QStringLiteral("host"), engine.newQObject(&bridge));
        // The bridge lives on the stack, so the engine must not take ownership and delete it.
        QJSEngine::setObjectOwnership(&bridge, QJSEngine::CppOwnership);
        const QJSValue result = engine.evaluate(QStringLiteral(
            "var got = []; var id = host.listen('deep-link', function (e) { got.push(e.payload) }); id"));
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        // A script listener gets a positive id, and its callback receives an object whose
        // `payload` holds the emitted text.
        QVERIFY(result.toInt() > 0);
        QVERIFY(engine.evaluate(QStringLiteral("host.insideHost()")).toBool());
        bridge.emitEvent(QStringLiteral("deep-link"), QStringLiteral("gearframe://x?a=1"));
        QCOMPARE(engine.evaluate(QStringLiteral("got.join(',')")).toString(), QStringLiteral("gearframe://x?a=1"));
        // Unlistening by id from script stops delivery, so `got` keeps its one entry.
        engine.evaluate(QStringLiteral("host.unlisten(id)"));
        bridge.emitEvent(QStringLiteral("deep-link"), QStringLiteral("again"));
        QCOMPARE(engine.evaluate(QStringLiteral("got.length")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHostBridge)
#include "tst_host_bridge.moc"
