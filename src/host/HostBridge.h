#pragma once

#include "common/Result.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QStringList>

#include <functional>

namespace gf::host {

// True for the addresses the URL opener hands to the browser: "mailto:" or "tel:" followed by a
// letter, digit or underscore, or "http://" or "https://" followed by one.
bool isOpenableAddress(const QString &address);

// The one object through which the interface reaches the host: the inside-host check, host
// events, the URL opener and the program runner. GUI thread only.
class HostBridge : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QString &payload)>;
    using Opener = std::function<bool(const QString &address)>;

    // `opener` asks the operating system to open an address (the default browser by default).
    explicit HostBridge(QObject *parent = nullptr, Opener opener = {});

    Q_INVOKABLE bool insideHost() const { return true; }

    // Calls `handler` with the payload of every `event` sent from now on; returns the id that
    // `unlisten` takes. An event sent while nobody listened to its name is held and handed to
    // the first listener.
    int listen(const QString &event, Handler handler);
    Q_INVOKABLE int listen(const QString &event, const QJSValue &handler);
    Q_INVOKABLE void unlisten(int id);

    // Sends a host event to every listener of its name.
    void emitEvent(const QString &event, const QString &payload);

    Status openUrl(const QString &address);
    // For the views: empty on success, else the reason.
    Q_INVOKABLE QString openUrlFromInterface(const QString &address);

    // Running programs is not granted to the interface: always refused, before the program is
    // looked for, and no process is started.
    Status runProgram(const QString &program, const QStringList &arguments);
    Q_INVOKABLE QString runProgramFromInterface(const QString &program, const QStringList &arguments);

private:
    struct Listener
    {
        QString event;
        Handler handler;
    };

    Opener m_opener;
    QHash<int, Listener> m_listeners;
    QHash<QString, QStringList> m_held;
    int m_nextId = 1;
};

} // namespace gf::host
