#pragma once

#include <QtGlobal>

// The readers log every damaged file they see; a fuzzer feeds them millions. Keep the console
// quiet and the runs fast.
inline int gearframeFuzzQuiet()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}
