/*
 * Table-driven checks of how InterfaceFiles turns a request path into a resource path. The rows
 * show the order tried: the exact file, then the path plus .html, then the folder's index.html,
 * with any query and fragment removed first. Names that match nothing, and paths that climb above
 * the root, get the entry path instead. Further tests cover the compiled-in instance, check that
 * every shipped asset is present and non-empty, and check contentType.
 */
#include "host/InterfaceFiles.h"

#include <QtTest>

using gf::host::InterfaceFiles;

class TestInterfaceFiles : public QObject
{
    Q_OBJECT
private slots:
    // The answers expect app.js, page.html, docs/index.html and index.html under :/testroot. Any
    // other name falls to the entry path.
    void lookup_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer");
        QTest::newRow("exact file") << "/app.js" << ":/testroot/app.js";
        QTest::newRow(".html fallback") << "/page" << ":/testroot/page.html";
        QTest::newRow("/index.html fallback") << "/docs" << ":/testroot/docs/index.html";
        QTest::newRow("folder with slash") << "/docs/" << ":/testroot/docs/index.html";
        QTest::newRow("query and fragment") << "/page?x=1#top" << ":/testroot/page.html";
        // A name that matches no file gets the entry path, not index.html as the root and empty
        // requests do.
        QTest::newRow("unknown script") << "/assets/index-3f2a.js" << ":/entry";
        QTest::newRow("root") << "/" << ":/testroot/index.html";
        // Climbing above the root with .. gets the entry path instead of any file outside
        // :/testroot.
        QTest::newRow("climbing out") << "/../../etc/passwd" << ":/entry";
        QTest::newRow("empty") << "" << ":/testroot/index.html";
    }
    void lookup()
    {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        // The rows show how the two arguments are used: the first is the folder searched, the
        // second the answer when nothing matches.
        const InterfaceFiles files(QStringLiteral(":/testroot"), QStringLiteral(":/entry"));
        QCOMPARE(files.resolve(request), answer);
    }

    void compiledInFiles_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer");
        // The compiled-in instance searches :/gearframe, and its fallback is the main QML view, as
        // the missing-asset row shows.
        QTest::newRow("product page by name") << "/gearframe" << ":/gearframe/gearframe.html";
        QTest::newRow("logo") << "/logo-512.png" << ":/gearframe/logo-512.png";
        QTest::newRow("icon") << "/icons/icon.ico" << ":/gearframe/icons/icon.ico";
        QTest::newRow("missing asset") << "/assets/main.js" << ":/qt/qml/Gearframe/Ui/Main.qml";
    }
    void compiledInFiles()
    {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        QCOMPARE(InterfaceFiles::compiledIn().resolve(request), answer);
    }

    void everyShippedFileIsCompiledIn()
    {
        // The failure message is the name of the first listed asset that cannot be opened or is
        // empty.
        for (const char *name : {"logo-icon.svg", "logo-full.svg", "logo-256.png", "logo-512.png", "logo-1024.png",
                                 "gearframe.html", "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                 "icons/icon.icns", "icons/icon.ico"}) {
            QFile file(QStringLiteral(":/gearframe/") + QLatin1String(name));
            QVERIFY2(file.open(QIODevice::ReadOnly) && file.size() > 0, name);
        }
    }

    void contentTypes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        // contentType is given bare file names, and in these rows the extension alone decides the
        // type.
        QTest::newRow("html") << "gearframe.html" << "text/html";
        QTest::newRow("svg") << "logo-icon.svg" << "image/svg+xml";
        QTest::newRow("png") << "logo-256.png" << "image/png";
    }
    void contentTypes()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QCOMPARE(InterfaceFiles::contentType(path), type);
    }
};

QTEST_GUILESS_MAIN(TestInterfaceFiles)
#include "tst_interface_files.moc"
