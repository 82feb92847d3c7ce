/*
 * Maps request paths to resource files under a root, trying the exact path, then ".html", then
 * "/index.html", and falling back to the entry page. contentType names a MIME type by extension
 * alone.
 */
#include "host/InterfaceFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace gf::host {

namespace {

bool isStoredFile(const QString &resourcePath)
{
    const QFileInfo info(resourcePath);
    // A folder does not count, so a request for a folder falls through to its index.html.
    return info.exists() && info.isFile();
}

} // namespace

InterfaceFiles::InterfaceFiles(QString root, QString entryPage)
    : m_root(std::move(root))
    , m_entryPage(std::move(entryPage))
{
}

InterfaceFiles InterfaceFiles::compiledIn()
{
    return InterfaceFiles(QStringLiteral(":/gearframe"), QStringLiteral(":/qt/qml/Gearframe/Ui/Main.qml"));
}

QUrl InterfaceFiles::entryPageUrl()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Gearframe/Ui/Main.qml"));
}

QString InterfaceFiles::resolve(const QString &requestPath) const
{
    QString path = requestPath;
    const qsizetype queryOrFragment = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    // Cut at the first '?' or '#'.
    if (queryOrFragment >= 0)
        path.truncate(queryOrFragment);
    // Cleaning against a leading "/" keeps ".." from climbing out of the root.
    path = QDir::cleanPath(QLatin1Char('/') + path);
    // A trailing slash is dropped except on the root itself.
    if (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);

    // The root tries only "/index.html". "/about/" tries ":/gearframe/about", then "about.html",
    // then "about/index.html".
    const QString base = path == QLatin1String("/") ? QString() : path;
    QStringList candidates{base + QStringLiteral("/index.html")};
    if (!base.isEmpty())
        candidates = QStringList{base, base + QStringLiteral(".html")} + candidates;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString stored = m_root + candidate;
        if (isStoredFile(stored))
            return stored;
    }
    return m_entryPage;
}

QString InterfaceFiles::contentType(const QString &path)
{
    // Only the extension is consulted; the file's content is not read.
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

} // namespace gf::host
