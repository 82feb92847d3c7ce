#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QStringList>

namespace gf::host {

// One running Gearframe per user. A later launch hands its addresses to the running instance
// over a local socket in the user's runtime folder (readable by that user only) and exits.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `socketPath`: where the running instance listens; see `defaultSocketPath`.
    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);

    static QString defaultSocketPath();

    // Hands `addresses` (possibly none: the launch only asks for the window) to a running
    // instance. False when none answers within `timeoutMs`.
    bool forwardToRunning(const QStringList &addresses, int timeoutMs = 2000);

    // Becomes the running instance. False when the socket cannot be created.
    bool listen();

signals:
    // A later launch was forwarded; `addresses` may be empty. Unreadable deliveries never arrive.
    void launched(const QStringList &addresses);

private:
    void readDelivery(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer m_server;
};

} // namespace gf::host
