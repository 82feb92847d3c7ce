/*
 * Defines the video logging categories; each name is the tag that labels its log lines.
 */
#include "video/VideoLog.h"

Q_LOGGING_CATEGORY(lcAutoSync, "Gearframe AutoSync")
Q_LOGGING_CATEGORY(lcSyncWizard, "Gearframe SyncWizard")
Q_LOGGING_CATEGORY(lcRearSync, "Gearframe RearSync")
Q_LOGGING_CATEGORY(lcTimeline, "Gearframe Timeline")
Q_LOGGING_CATEGORY(lcClipMeasure, "Spokelight")
Q_LOGGING_CATEGORY(lcVideoWorkspace, "Gearframe")
