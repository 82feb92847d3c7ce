#pragma once

#include <QLoggingCategory>

// The workspace's own lines ("[Gearframe] …").
Q_DECLARE_LOGGING_CATEGORY(lcUi)
