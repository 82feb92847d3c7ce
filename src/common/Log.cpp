/*
 * Routes all Qt log output through one handler, which prints each message as a single formatted
 * line on stderr, flushes it, and aborts on fatal messages.
 */
#include "common/Log.h"

#include <cstdio>

namespace gf {

namespace {

bool isAreaLabel(const QString &category)
{
    return category.startsWith(QLatin1String("Gearframe")) || category.startsWith(QLatin1String("Spokelight"));
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = formatLogLine(type, context.category, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

// A null category counts as "default", and debug and info get no level prefix. A warning in
// "GearframeExport" prints "[GearframeExport] warning: text", one in "default" prints "warning:
// text", and one in "app_lib" prints "app_lib: warning: text".
QString formatLogLine(QtMsgType type, const char *category, const QString &message)
{
    const QString name = QString::fromUtf8(category ? category : "default");
    QString level;
    switch (type) {
    case QtWarningMsg: level = QStringLiteral("warning: "); break;
    case QtCriticalMsg: level = QStringLiteral("error: "); break;
    case QtFatalMsg: level = QStringLiteral("fatal: "); break;
    default: break;
    }
    if (isAreaLabel(name))
        return QStringLiteral("[%1] %2%3").arg(name, level, message);
    if (name == QLatin1String("default"))
        return level + message;
    return QStringLiteral("%1: %2%3").arg(name, level, message);
}

void installMessageHandler()
{
    qInstallMessageHandler(handleMessage);
}

} // namespace gf
