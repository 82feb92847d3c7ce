#pragma once

#include "host/InterfaceFiles.h"

#include <QQmlAbstractUrlInterceptor>

namespace gf::host {

// Where the QML engine may load views and scripts from: the compiled-in files and Qt's own
// modules; nothing else. Interface file requests (images, the product page) go through the
// file lookup. In development mode the views come from a folder of the source tree instead.
class QmlUrlPolicy : public QQmlAbstractUrlInterceptor
{
public:
    QmlUrlPolicy(InterfaceFiles files, QString devQmlDir);

    QUrl intercept(const QUrl &url, DataType type) override;

private:
    InterfaceFiles m_files;
    QString m_devQmlDir;
    QString m_qtQmlDir;
};

} // namespace gf::host
