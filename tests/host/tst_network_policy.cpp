/*
 * Checks origin filtering for network access. originOf reduces a URL to its scheme, its lowercased
 * host and any non-default port. OriginPolicy::allows compares that origin exactly with a list,
 * and also lets qrc and host-less file URLs through. PolicyNetworkAccessManager refuses disallowed
 * URLs with ContentAccessDenied, including redirect targets. Its factory makes a QML engine use
 * such a manager. Loopback servers count accepted connections to prove that a refused request
 * never reached the network.
 */
#include "host/NetworkPolicy.h"

#include <QNetworkReply>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace gf::host;

namespace {

// A loopback HTTP server that counts connections and answers every request with `response`.
class LoopbackServer : public QTcpServer
{
public:
    // Listens on a free port on 127.0.0.1. Each accepted socket replies once a single read
    // contains the blank line that ends the request headers, then closes.
    explicit LoopbackServer(QByteArray response)
        : m_response(std::move(response))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since one newConnection signal can stand for
            // several.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // Counted when the connection is accepted, before any request is read, so a count
                // of zero proves no connection was made at all.
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (socket->readAll().contains("\r\n\r\n")) {
                        socket->write(m_response);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    // Gives the form originOf produces for this server: scheme, numeric host and the non-default
    // port.
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    int connections = 0;

private:
    QByteArray m_response;
};

// Waits up to five seconds for the reply to finish. A reply already finished when get returns
// instead gets a short spin of the event loop before it is returned.
QNetworkReply *getAndWait(QNetworkAccessManager &manager, const QUrl &url)
{
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    // The spy is created right after get and before the event loop runs again, so the finished
    // signal cannot be missed.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(5000);
    else
        QTest::qWait(10);
    return reply;
}

// A complete response with a five-byte body and Connection: close, so the client reads exactly
// "hello" and the server may close after writing.
const QByteArray kHello = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";

} // namespace

class TestNetworkPolicy : public QObject
{
    Q_OBJECT
private slots:
    void origins_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("origin");
        // The host is lowercased and :443, the https default port, is dropped.
        QTest::newRow("default port dropped") << "https://www.Strava.com:443/api/v3/athlete" << "https://www.strava.com";
        QTest::newRow("other port kept") << "https://relay.example:8443/api" << "https://relay.example:8443";
        QTest::newRow("http") << "http://127.0.0.1:8080/x" << "http://127.0.0.1:8080";
        // A URL without a host has an empty origin.
        QTest::newRow("no host") << "qrc:/gearframe/logo-icon.svg" << "";
    }
    void origins()
    {
        QFETCH(QString, url);
        QFETCH(QString, origin);
        QCOMPARE(originOf(QUrl(url)), origin);
    }

    void policyDecisions_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("strava api") << "https://www.strava.com/api/v3/athlete/activities" << true;
        QTest::newRow("relay") << "https://relay.example/api/callback/gearframedesktop" << true;
        QTest::newRow("strava over http") << "http://www.strava.com/api/v3" << false;
        QTest::newRow("other host") << "https://evil.example/steal" << false;
        // Origins are compared whole, so a host that only begins with an allowed host is refused.
        QTest::newRow("lookalike host") << "https://www.strava.com.evil.example/" << false;
        // A non-default port makes a different origin, so it is refused.
        QTest::newRow("other port") << "https://www.strava.com:8443/" << false;
        // qrc and local file URLs pass without being listed. A file URL that names a host does
        // not.
        QTest::newRow("compiled-in file") << "qrc:/gearframe/logo-icon.svg" << true;
        QTest::newRow("local file") << "file:///tmp/clip.mp4" << true;
        QTest::newRow("remote file host") << "file://server/share/x" << false;
        // The origin includes the scheme, so ftp is refused even with an allowed host.
        QTest::newRow("ftp") << "ftp://www.strava.com/" << false;
    }
    void policyDecisions()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const OriginPolicy policy({QStringLiteral("https://www.strava.com"), QStringLiteral("https://relay.example")});
        QCOMPARE(policy.allows(QUrl(url)), allowed);
    }

    void refusedOriginNeverConnects()
    {
        LoopbackServer server(kHello);
        // The loopback origin is not in the list, so the request must fail without any connection.
        PolicyNetworkAccessManager manager(OriginPolicy({QStringLiteral("https://www.strava.com")}));
        QNetworkReply *reply = getAndWait(manager, QUrl(server.origin() + QStringLiteral("/x")));
        QCOMPARE(reply->error(), QNetworkReply::ContentAccessDenied);
        // The error text names the refused origin.
        QVERIFY(reply->errorString().contains(server.origin()));
        // Leaves time for a late connection to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(server.connections, 0);
    }

    void allowedOriginIsReached()
    {
        LoopbackServer server(kHello);
        PolicyNetworkAccessManager manager(OriginPolicy({server.origin()}));
        QNetworkReply *reply = getAndWait(manager, QUrl(server.origin() + QStringLiteral("/api")));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("hello"));
        QCOMPARE(server.connections, 1);
    }

    void redirectToRefusedOriginIsStopped()
    {
        LoopbackServer elsewhere(kHello);
        // The allowed server answers with a 302 that points at the other server. The policy must
        // refuse that target, so only the first server is ever connected to.
        LoopbackServer allowed("HTTP/1.1 302 Found\r\nLocation: " + elsewhere.origin().toUtf8()
                               + "/x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        PolicyNetworkAccessManager manager(OriginPolicy({allowed.origin()}));
        QNetworkReply *reply = getAndWait(manager, QUrl(allowed.origin() + QStringLiteral("/start")));
        // Any error is accepted here; only the connection counts are checked exactly.
        QVERIFY(reply->error() != QNetworkReply::NoError);
        QCOMPARE(allowed.connections, 1);
        QCOMPARE(elsewhere.connections, 0);
    }

    void qmlEngineUsesThePolicy()
    {
        LoopbackServer server(kHello);
        // Declared before the engine so it is destroyed after it. The engine's manager is created
        // through this factory, and the cast below proves it is the policy type.
        PolicyNetworkAccessManagerFactory factory(OriginPolicy({QStringLiteral("https://www.strava.com")}));
        QQmlEngine engine;
        engine.setNetworkAccessManagerFactory(&factory);
        auto *manager = qobject_cast<PolicyNetworkAccessManager *>(engine.networkAccessManager());
        QVERIFY(manager);
        QNetworkReply *reply = getAndWait(*manager, QUrl(server.origin()));
        QCOMPARE(reply->error(), QNetworkReply::ContentAccessDenied);
        QCOMPARE(server.connections, 0);
    }
};

QTEST_GUILESS_MAIN(TestNetworkPolicy)
#include "tst_network_policy.moc"
