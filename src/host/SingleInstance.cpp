/*
 * Keeps one instance per user over a local socket. A new launch calls forwardToRunning, which
 * connects, writes one compact JSON object of addresses and disconnects. Only when nobody answers
 * does it call listen and become the server. The server collects each accepted connection's bytes
 * until the peer disconnects, subject to a size cap and a time limit. It emits launched only for
 * bodies parseDelivery accepts.
 */
#include "host/SingleInstance.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <optional>

namespace gf::host {

namespace {
// A delivery is a handful of addresses; anything larger is not one of ours.
constexpr qint64 kMaxDeliveryBytes = 64 * 1024;
constexpr int kDeliveryTimeoutMs = 3000;

// {"addresses": ["…", …]}; anything else is not a delivery.
std::optional<QStringList> parseDelivery(const QByteArray &bytes)
{
    // An unparsable body gives a document with no object, so the lookup yields an undefined value
    // and the check below rejects it.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonValue list = document.object().value(QStringLiteral("addresses"));
    if (!document.isObject() || !list.isArray())
        return std::nullopt;
    QStringList addresses;
    for (const QJsonValue &value : list.toArray()) {
        // One non-string entry rejects the whole delivery rather than just that entry.
        if (!value.isString())
            return std::nullopt;
        addresses.append(value.toString());
    }
    return addresses;
}
} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
    // Restricts the socket to the current user.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            readDelivery(socket);
    });
}

QString SingleInstance::defaultSocketPath()
{
    // The runtime location may be empty on some platforms, so the temporary folder is used then.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return folder + QStringLiteral("/com.gearframe.app.instance");
}

bool SingleInstance::forwardToRunning(const QStringList &addresses, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QJsonObject delivery{{QStringLiteral("addresses"), QJsonArray::fromStringList(addresses)}};
    socket.write(QJsonDocument(delivery).toJson(QJsonDocument::Compact));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // Waits only when the disconnect did not complete at once. The bytes were already written, so
    // the result is true either way.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    // Listening fails when the name is still taken.
    if (m_server.listen(m_socketPath))
        return true;
    // Nobody answered before we got here, so a socket file left there is from a crashed run.
    QLocalServer::removeServer(m_socketPath);
    return m_server.listen(m_socketPath);
}

void SingleInstance::readDelivery(QLocalSocket *socket)
{
    // Parenting keeps the socket owned by this object until deliver schedules its deletion.
    socket->setParent(this);
    // Shared so both lambdas append to one buffer that lives as long as either of them.
    auto received = std::make_shared<QByteArray>();
    auto deliver = [this, socket, received] {
        received->append(socket->readAll());
        socket->deleteLater();
        if (const auto addresses = parseDelivery(*received))
            emit launched(*addresses);
    };
    connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
        received->append(socket->readAll());
        // Emptying before abort means any later delivery parses an empty body and emits nothing.
        if (received->size() > kMaxDeliveryBytes) {
            received->clear();
            socket->abort();
        }
    });
    connect(socket, &QLocalSocket::disconnected, this, deliver);
    // A launch that connects and then says nothing must not hold a socket for ever.
    QTimer::singleShot(kDeliveryTimeoutMs, socket, [socket] { socket->abort(); });
    // A peer that wrote and hung up before this ran can leave the socket already unconnected. The
    // disconnected signal would then never arrive, so the delivery is read now.
    if (socket->state() == QLocalSocket::UnconnectedState)
        deliver();
}

} // namespace gf::host
