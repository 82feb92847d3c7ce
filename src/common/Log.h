#pragma once

#include <QLoggingCategory>

namespace gf {

// Each area of the application logs through a category whose name is the area's own label, so
// that every line starts with it in brackets: "[Gearframe Export] Export complete". Categories
// named otherwise (the host's "app_lib") print as "name: message".
void installMessageHandler();

// The text a log line is printed as; separate from the handler so that it can be tested.
QString formatLogLine(QtMsgType type, const char *category, const QString &message);

} // namespace gf
