/*
 * Defines the two export logging categories that the header declares.
 */
#include "export/ExportLog.h"

Q_LOGGING_CATEGORY(lcExport, "Gearframe Export")
Q_LOGGING_CATEGORY(lcPeakClipLoad, "Spokelight Export")
