/*
 * Registers the six bundled Inter faces from the resource file with Qt's font database on the
 * first call; every later call returns that first outcome without trying again.
 */
#include "overlay/Fonts.h"

#include <QFontDatabase>
#include <QMutex>

namespace gf {

bool loadInterfaceFonts()
{
    static QMutex mutex;
    static bool loaded = false;
    static bool allRegistered = false;
    QMutexLocker lock(&mutex);
    if (loaded)
        return allRegistered;
    // Set before the loop, so faces that failed are never retried.
    loaded = true;
    allRegistered = true;
    for (const char *face : {"Regular", "Medium", "SemiBold", "Bold", "ExtraBold", "Black"}) {
        const QString path = QStringLiteral(":/gearframe/fonts/Inter-%1.otf").arg(QLatin1String(face));
        if (QFontDatabase::addApplicationFont(path) < 0)
            allRegistered = false;
    }
    return allRegistered;
}

QString interfaceFontFamily()
{
    return QStringLiteral("Inter");
}

} // namespace gf
