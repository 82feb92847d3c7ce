/*
 * Starts the application. A launch first offers its deep links to a running instance and exits if
 * one takes them. Otherwise it builds the configuration, sets identity, fonts, style and rendering
 * backend, and listens for later launches. It then loads the entry page into a QML engine behind
 * the network and URL policies. Later launches raise the window and pass on their first address,
 * and this launch's own address follows once that connection is made.
 */
#include "common/Log.h"
#include "host/DeepLinks.h"
#include "host/HostBridge.h"
#include "host/HostConfig.h"
#include "host/HostLog.h"
#include "host/NetworkPolicy.h"
#include "host/QmlUrlPolicy.h"
#include "host/SingleInstance.h"
#include "overlay/Fonts.h"
#include "ui/RenderBackend.h"
#include "ui/Workspace.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// Imports the statically linked Gearframe_UiPlugin so its QML types are available without loading
// a plugin at run time.
Q_IMPORT_QML_PLUGIN(Gearframe_UiPlugin)

using namespace gf::host;

namespace {

// Sends the first address of a delivery to the interface, logging it without its secrets.
void deliverDeepLink(HostBridge &bridge, const QStringList &addresses, const char *logText)
{
    const QString address = firstDeliveredAddress(addresses);
    // Nothing to deliver: a launch without links only raises the window.
    if (address.isEmpty())
        return;
    // The log gets redacted query values; the bridge receives the full address.
    qCInfo(lcHost).noquote() << logText << redactQueryValues(address);
    bridge.emitEvent(QString::fromLatin1(DEEP_LINK_EVENT), address);
}

void bringToFront(QQmlApplicationEngine &engine)
{
    const auto roots = engine.rootObjects();
    // Only the first root object is treated as the window; a root of another kind leaves nothing
    // to raise.
    if (auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first())) {
        // Raising alone would not restore a minimized window.
        if (window->visibility() == QWindow::Minimized)
            window->showNormal();
        window->raise();
        window->requestActivate();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    gf::installMessageHandler();
    QGuiApplication app(argc, argv);

    // Skips the program name in the first argument.
    const QStringList startLinks = deepLinksIn(QCoreApplication::arguments().mid(1));

    // A later launch hands its address to the running Gearframe and is done.
    SingleInstance instance(SingleInstance::defaultSocketPath());
    // Tried before the configuration is built, so a forwarded launch does no further work; 500 ms
    // bounds the wait on a slow instance.
    if (instance.forwardToRunning(startLinks, 500))
        return 0;

    const gf::Result<HostConfig> built = buildHostConfigOnOwnThread();
    if (!built) {
        std::fprintf(stderr, "Gearframe: creating the application's configuration failed: %s\n",
                     qPrintable(built.error()));
        return 101;
    }
    const HostConfig &config = *built;

    QCoreApplication::setApplicationName(config.identity.productName);
    QCoreApplication::setApplicationVersion(config.identity.version);
    QCoreApplication::setOrganizationDomain(QStringLiteral("gearframe.app"));
    QGuiApplication::setApplicationDisplayName(config.identity.productName);
    QGuiApplication::setDesktopFileName(QStringLiteral("gearframe"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/gearframe/icons/128x128@2x.png")));
    gf::loadInterfaceFonts();
    QGuiApplication::setFont(QFont(gf::interfaceFontFamily()));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    gf::chooseSceneGraphBackend();

    // Not fatal: the application runs, only without forwarding.
    if (!instance.listen())
        qCWarning(lcHost) << "Could not listen for later launches; each launch opens its own window";

    HostBridge bridge;
    // The working state outlives the views that show it.
    gf::Workspace workspace;
    // Declared after the bridge and workspace, so the engine and its views are destroyed before
    // the objects they reference.
    QQmlApplicationEngine engine;
    PolicyNetworkAccessManagerFactory networkFactory{OriginPolicy(config.allowedOrigins)};
    engine.setNetworkAccessManagerFactory(&networkFactory);
    QmlUrlPolicy urlPolicy(InterfaceFiles::compiledIn(), config.devQmlDir);
    engine.addUrlInterceptor(&urlPolicy);

    // Set before load so the root object has both properties when it is created.
    engine.setInitialProperties({{QStringLiteral("host"), QVariant::fromValue<QObject *>(&bridge)},
                                 {QStringLiteral("workspace"), QVariant::fromValue<QObject *>(&workspace)}});
    engine.load(QUrl(config.entryPage));
    // No root object means the entry page failed to load or build, and qFatal ends the process.
    if (engine.rootObjects().isEmpty())
        qFatal("Gearframe: running the application failed: the main window could not be created");

    // The start-up hook: later launches arrive from now on; the address we were started with
    // is held by the bridge until the interface listens for it.
    QObject::connect(&instance, &SingleInstance::launched, &app, [&](const QStringList &addresses) {
        bringToFront(engine);
        deliverDeepLink(bridge, addresses, "Deep link received:");
    });
    deliverDeepLink(bridge, startLinks, "App started with deep link:");

    QGuiApplication::exec();
    return 0;
}
