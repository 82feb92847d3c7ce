#pragma once

#include <QSize>
#include <QString>

namespace gf::host {

// Who the application is, fixed at build time.
struct AppIdentity
{
    QString productName;
    QString version;
    QString identifier;
};

// The one window, `main`.
struct WindowConfig
{
    QString label;
    QString title;
    QSize initialSize;
    QSize minimumSize;
};

AppIdentity appIdentity();
WindowConfig mainWindowConfig();

} // namespace gf::host
