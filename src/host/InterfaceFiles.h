#pragma once

#include <QString>
#include <QUrl>

namespace gf::host {

// The interface's files compiled into the executable: logos, icons, the product page and the
// views. A request for path p is answered with the file stored under p, else p + ".html", else
// p + "/index.html", else the entry page; never with an error.
class InterfaceFiles
{
public:
    // `root` is a resource folder (":/gearframe"); `entryPage` the resource answering unknown paths.
    InterfaceFiles(QString root, QString entryPage);

    // The files of this executable.
    static InterfaceFiles compiledIn();
    // The interface's entry view, as the QML engine loads it.
    static QUrl entryPageUrl();

    // Resource path of the file that answers `requestPath` ("/gearframe", "/logo-512.png").
    // The query and fragment are not part of the path; ".." never leaves the root.
    QString resolve(const QString &requestPath) const;

    // MIME type that the file's extension implies.
    static QString contentType(const QString &path);

    const QString &root() const { return m_root; }

private:
    QString m_root;
    QString m_entryPage;
};

} // namespace gf::host
