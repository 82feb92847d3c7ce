#pragma once

#include <QLoggingCategory>

// "[Gearframe] …": ride loading and the application's general diagnostics.
Q_DECLARE_LOGGING_CATEGORY(lcGearframe)
