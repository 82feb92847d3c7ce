#pragma once

#include <QLoggingCategory>

// The host's own records, at info level.
Q_DECLARE_LOGGING_CATEGORY(lcHost)
