/*
 * buildHostConfig fills in the identity and the window, turns the two build-time base URLs into
 * allowed origins, sets the entry page and, when GEARFRAME_QML_DIR is set, the folder that views
 * are loaded from. It stops at the first problem and returns the reason.
 * buildHostConfigOnOwnThread blocks its caller until that work has run on a separate thread.
 */
#include "host/HostConfig.h"

#include "host/InterfaceFiles.h"
#include "host/NetworkPolicy.h"

#include <QDir>
#include <QThread>

namespace gf::host {

Result<HostConfig> buildHostConfig()
{
    HostConfig config;
    config.identity = appIdentity();
    config.window = mainWindowConfig();

    for (const char *base : {GEARFRAME_STRAVA_API_BASE, GEARFRAME_OAUTH_RELAY_BASE}) {
        const QString origin = originOf(QUrl(QString::fromUtf8(base)));
        if (origin.isEmpty() || !origin.startsWith(QLatin1String("https://")))
            return Result<HostConfig>::failure(QStringLiteral("not an HTTPS origin: %1").arg(QString::fromUtf8(base)));
        config.allowedOrigins.append(origin);
    }

    config.entryPage = InterfaceFiles::entryPageUrl().toString();
    const QString devDir = qEnvironmentVariable("GEARFRAME_QML_DIR");
    if (!devDir.isEmpty()) {
        // The folder must hold Main.qml; its canonical path is stored.
        if (!QDir(devDir).exists(QStringLiteral("Main.qml")))
            return Result<HostConfig>::failure(QStringLiteral("GEARFRAME_QML_DIR has no Main.qml: %1").arg(devDir));
        config.devQmlDir = QDir(devDir).canonicalPath();
    }
    return config;
}

Result<HostConfig> buildHostConfigOnOwnThread()
{
    std::optional<Result<HostConfig>> result;
    QThread *thread = QThread::create([&result] { result.emplace(buildHostConfig()); });
    thread->setStackSize(8u * 1024u * 1024u);
    thread->start();
    thread->wait();
    // result stays empty when the thread body never ran.
    const bool ran = thread->isFinished() && result.has_value();
    delete thread;
    if (!ran)
        return Result<HostConfig>::failure(QStringLiteral("the configuration thread could not run"));
    return std::move(*result);
}

} // namespace gf::host
