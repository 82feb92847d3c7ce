/*
 * Events go to listeners stored in m_listeners under increasing ids. An event sent to a name with
 * no listener waits in m_held until the first listen for that name replays it through zero-delay
 * timers. The QJSValue overload wraps a script function into a Handler. openUrl passes addresses
 * through isOpenableAddress before the opener, and runProgram refuses every request.
 */
#include "host/HostBridge.h"

#include <QDesktopServices>
#include <QJSEngine>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace gf::host {

bool isOpenableAddress(const QString &address)
{
    static const QRegularExpression allowed(QStringLiteral("^((mailto|tel):|https?://)[A-Za-z0-9_]"));
    return allowed.match(address).hasMatch();
}

HostBridge::HostBridge(QObject *parent, Opener opener)
    : QObject(parent)
    , m_opener(opener ? std::move(opener) : Opener([](const QString &address) {
        return QDesktopServices::openUrl(QUrl(address));
    }))
{
}

int HostBridge::listen(const QString &event, Handler handler)
{
    const int id = m_nextId++;
    m_listeners.insert(id, {event, std::move(handler)});
    // Held events reach the new listener after it has returned, like any other event.
    const QStringList held = m_held.take(event);
    for (const QString &payload : held) {
        QTimer::singleShot(0, this, [this, id, payload] {
            const auto it = m_listeners.constFind(id);
            if (it != m_listeners.constEnd())
                it->handler(payload);
        });
    }
    return id;
}

int HostBridge::listen(const QString &event, const QJSValue &handler)
{
    // 0 means refused; ids start at 1, so 0 never names a listener.
    if (!handler.isCallable())
        return 0;
    return listen(event, [this, handler](const QString &payload) {
        // The interface sees an event object whose `payload` is the sent text.
        QJSEngine *engine = qjsEngine(this);
        // The engine is looked up when the event arrives; without one, the payload is dropped.
        if (!engine)
            return;
        QJSValue eventObject = engine->newObject();
        eventObject.setProperty(QStringLiteral("payload"), payload);
        QJSValue(handler).call({eventObject});
    });
}

void HostBridge::unlisten(int id)
{
    m_listeners.remove(id);
}

void HostBridge::emitEvent(const QString &event, const QString &payload)
{
    // Handlers are copied first, so a handler that calls listen or unlisten does not change the
    // hash while it is being walked.
    QList<Handler> handlers;
    for (const Listener &listener : std::as_const(m_listeners)) {
        if (listener.event == event)
            handlers.append(listener.handler);
    }
    if (handlers.isEmpty()) {
        // Payloads are held only when no listener of that name exists.
        m_held[event].append(payload);
        return;
    }
    for (const Handler &handler : handlers)
        handler(payload);
}

Status HostBridge::openUrl(const QString &address)
{
    if (!isOpenableAddress(address))
        return Status::failure(QStringLiteral("Not allowed to open this address"));
    if (!m_opener(address))
        return Status::failure(QStringLiteral("The system could not open the address in a browser"));
    return {};
}

QString HostBridge::openUrlFromInterface(const QString &address)
{
    const Status status = openUrl(address);
    return status.ok() ? QString() : status.error();
}

Status HostBridge::runProgram(const QString &program, const QStringList &arguments)
{
    Q_UNUSED(arguments);
    return Status::failure(QStringLiteral("Running programs is not permitted: \"%1\" was refused").arg(program));
}

QString HostBridge::runProgramFromInterface(const QString &program, const QStringList &arguments)
{
    // runProgram always fails, so this is always the refusal text.
    return runProgram(program, arguments).error();
}

} // namespace gf::host
