/*
 * Declares the logging categories that export code writes its messages to.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcExport)
Q_DECLARE_LOGGING_CATEGORY(lcPeakClipLoad)
