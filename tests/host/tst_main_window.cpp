/*
 * Loads the real QML interface from the compiled-in files and checks the main window's size
 * limits, title, background, logo and wordmark, including pixels in a screenshot. It also checks
 * QmlUrlPolicy, which rewrites each URL the engine asks for. Views and scripts may come only from
 * compiled-in resources, or else they are redirected to one refusal path. Asset names are resolved
 * through InterfaceFiles. When a source folder is given, compiled-in views are mapped into it. The
 * fonts, the interceptor and the host property must all be set up before load.
 */
#include "host/HostBridge.h"
#include "host/InterfaceFiles.h"
#include "host/QmlUrlPolicy.h"
#include "overlay/Fonts.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <QtQml/qqmlextensionplugin.h>

// Links in the statically built QML module, so its types import without a plugin file on disk.
Q_IMPORT_QML_PLUGIN(Gearframe_UiPlugin)

using namespace gf::host;

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void opensTheMainWindow()
    {
        // The test stops here if the interface fonts cannot be registered, before any view is
        // built.
        QVERIFY(gf::loadInterfaceFonts());
        HostBridge bridge;
        QQmlApplicationEngine engine;
        QmlUrlPolicy policy(InterfaceFiles::compiledIn(), {});
        // The interceptor must be installed before load, or the entry view would be fetched
        // without the policy.
        engine.addUrlInterceptor(&policy);
        // Initial properties apply only to root objects that load creates afterwards, so the
        // bridge must be set here to reach the window as its host property.
        engine.setInitialProperties({{QStringLiteral("host"), QVariant::fromValue<QObject *>(&bridge)}});
        engine.load(InterfaceFiles::entryPageUrl());
        // Exactly one root object means the entry view loaded without a QML error.
        QCOMPARE(engine.rootObjects().size(), 1);

        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("main"));
        QCOMPARE(window->title(), QStringLiteral("Gearframe"));
        QCOMPARE(window->size(), QSize(1400, 900));
        QCOMPARE(window->minimumSize(), QSize(900, 600));
        // Both limits above 10000 mean the window has no practical upper size.
        QVERIFY(window->maximumSize().width() > 10000 && window->maximumSize().height() > 10000);
        QVERIFY(window->isVisible());
        QCOMPARE(window->color(), QColor(QStringLiteral("#030712")));

        auto *logo = window->findChild<QQuickItem *>(QStringLiteral("logoSquare"));
        QVERIFY(logo);
        // The image loads asynchronously, so QTRY_COMPARE polls until its status changes.
        QTRY_COMPARE(logo->property("status").toInt(), 1); // Image.Ready: the compiled-in logo loaded
        QCOMPARE(logo->size(), QSizeF(32, 32));
        auto *wordmark = window->findChild<QQuickItem *>(QStringLiteral("wordmark"));
        QVERIFY(wordmark);
        // Removes anything between < and >, so rich-text markup in the wordmark does not affect
        // the comparison.
        QCOMPARE(wordmark->property("text").toString().remove(QRegularExpression(QStringLiteral("<[^>]*>"))),
                 QStringLiteral("Gearframe"));

        // The picture the user sees: dark page, the logo's orange at its place in the header.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage shot = window->grabWindow();
        // In the 32 × 32 logo, (16, 3) is the horizontal middle, three pixels below the top.
        // mapToScene turns it into window coordinates for reading the screenshot.
        const QPointF logoCentre = logo->mapToScene(QPointF(16, 3));
        const QColor logoTop = shot.pixelColor(logoCentre.toPoint());
        QVERIFY2(logoTop.red() > 200 && logoTop.green() > 80 && logoTop.blue() < 80, qPrintable(logoTop.name()));
        const QColor page = shot.pixelColor(10, shot.height() - 20); // the side margin, left of every panel
        QCOMPARE(page.name(), QStringLiteral("#030712"));
    }

    // Every refused load, whether a view or a script, is answered with the same qrc refusal URL
    // rather than passed through.
    void qmlLoadsOnlyFromCompiledInFiles_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("answer");
        const int qml = QQmlAbstractUrlInterceptor::QmlFile;
        const int js = QQmlAbstractUrlInterceptor::JavaScriptFile;
        const int string = QQmlAbstractUrlInterceptor::UrlString;
        QTest::newRow("compiled-in view") << "qrc:/qt/qml/Gearframe/Ui/Main.qml" << qml << "qrc:/qt/qml/Gearframe/Ui/Main.qml";
        QTest::newRow("remote view") << "https://evil.example/Main.qml" << qml << "qrc:/gearframe/refused-by-policy";
        QTest::newRow("remote script") << "http://evil.example/x.js" << js << "qrc:/gearframe/refused-by-policy";
        QTest::newRow("view from /tmp") << "file:///tmp/Main.qml" << qml << "qrc:/gearframe/refused-by-policy";
        // A UrlString naming a compiled-in asset without an extension is resolved like a request
        // path, so here it gains .html.
        QTest::newRow("asset lookup") << "qrc:/gearframe/gearframe" << string << "qrc:/gearframe/gearframe.html";
        // A local file that is neither a view nor a script passes through unchanged.
        QTest::newRow("user file untouched") << "file:///home/rider/clip.mp4" << string << "file:///home/rider/clip.mp4";
    }
    void qmlLoadsOnlyFromCompiledInFiles()
    {
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(QString, answer);
        // An empty second argument means no development folder, so only compiled-in views are
        // allowed.
        QmlUrlPolicy policy(InterfaceFiles::compiledIn(), {});
        QCOMPARE(policy.intercept(QUrl(url), QQmlAbstractUrlInterceptor::DataType(type)).toString(), answer);
    }

    void developmentModeLoadsViewsFromTheSourceTree()
    {
        // canonicalPath resolves the .. steps, so the expected URL matches the one the policy
        // builds.
        const QString sourceViews = QDir(QStringLiteral(GEARFRAME_TEST_SOURCE_DIR "/../../src/ui/qml")).canonicalPath();
        // With a source folder set, a view under qrc:/qt/qml/Gearframe/Ui maps to the file of the
        // same name in that folder.
        QmlUrlPolicy policy(InterfaceFiles::compiledIn(), sourceViews);
        QCOMPARE(policy.intercept(QUrl(QStringLiteral("qrc:/qt/qml/Gearframe/Ui/Main.qml")), QQmlAbstractUrlInterceptor::QmlFile),
                 QUrl::fromLocalFile(sourceViews + QStringLiteral("/Main.qml")));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
