#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAutoSync)
Q_DECLARE_LOGGING_CATEGORY(lcSyncWizard)
Q_DECLARE_LOGGING_CATEGORY(lcRearSync)
Q_DECLARE_LOGGING_CATEGORY(lcTimeline)
Q_DECLARE_LOGGING_CATEGORY(lcClipMeasure)
// The workspace's own lines about clips and sync ("[Gearframe] …").
Q_DECLARE_LOGGING_CATEGORY(lcVideoWorkspace)
