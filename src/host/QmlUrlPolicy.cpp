/*
 * Decides where each URL requested by the QML engine really loads from. Interface file strings
 * under the compiled-in root are rewritten through the file lookup. Views may be swapped for files
 * in the development folder. Local files pass only from Qt's module folder or that folder; every
 * other request gets an address that points nowhere.
 */
#include "host/QmlUrlPolicy.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

namespace gf::host {

namespace {
const QString kViewsPrefix = QStringLiteral("/qt/qml/Gearframe/Ui/");
// Points nowhere, so that the engine reports a refused load as a missing file.
const QUrl kRefused(QStringLiteral("qrc:/gearframe/refused-by-policy"));
} // namespace

QmlUrlPolicy::QmlUrlPolicy(InterfaceFiles files, QString devQmlDir)
    : m_files(std::move(files))
    , m_devQmlDir(std::move(devQmlDir))
    , m_qtQmlDir(QDir(QLibraryInfo::path(QLibraryInfo::QmlImportsPath)).canonicalPath())
{
}

QUrl QmlUrlPolicy::intercept(const QUrl &url, DataType type)
{
    const QString scheme = url.scheme();
    if (type == UrlString) {
        // The URL path lacks root()'s first character, so the part after the root starts at
        // root().size() - 1. The trailing slash stops a sibling folder that shares the prefix from
        // matching.
        if (scheme == QLatin1String("qrc") && url.path().startsWith(m_files.root().mid(1) + QLatin1Char('/')))
            return QUrl(QStringLiteral("qrc") + m_files.resolve(url.path().mid(m_files.root().size() - 1)));
        return url;
    }

    // Views, scripts and module descriptions.
    if (scheme == QLatin1String("qrc")) {
        // Module descriptions always stay compiled-in. A view is replaced only when the
        // development folder holds that file.
        if (!m_devQmlDir.isEmpty() && type != QmldirFile && url.path().startsWith(kViewsPrefix)) {
            const QString onDisk = m_devQmlDir + QLatin1Char('/') + url.path().mid(kViewsPrefix.size());
            if (QFileInfo::exists(onDisk))
                return QUrl::fromLocalFile(onDisk);
        }
        return url;
    }
    if (url.isLocalFile()) {
        // Canonicalizing resolves links and ".." before the prefix test, and a missing file gives
        // an empty path that matches neither folder.
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        if (!m_qtQmlDir.isEmpty() && path.startsWith(m_qtQmlDir + QLatin1Char('/')))
            return url;
        if (!m_devQmlDir.isEmpty() && path.startsWith(m_devQmlDir + QLatin1Char('/')))
            return url;
    }
    return kRefused;
}

} // namespace gf::host
