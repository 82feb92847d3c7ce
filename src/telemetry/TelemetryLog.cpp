/*
 * Defines the lcGearframe logging category, named "Gearframe".
 */
#include "telemetry/TelemetryLog.h"

Q_LOGGING_CATEGORY(lcGearframe, "Gearframe")
