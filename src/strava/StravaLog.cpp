/*
 * Defines the Qt logging category lcStrava for Strava messages.
 */
#include "strava/StravaLog.h"

Q_LOGGING_CATEGORY(lcStrava, "Gearframe Strava")
