#pragma once

#include <QLoggingCategory>

// Media diagnostics print under the application's general area label.
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
