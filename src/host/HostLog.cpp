/*
 * Defines the host's logging category under the name app_lib.
 */
#include "host/HostLog.h"

Q_LOGGING_CATEGORY(lcHost, "app_lib")
