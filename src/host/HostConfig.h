#pragma once

#include "common/Result.h"
#include "host/AppIdentity.h"

#include <QStringList>

namespace gf::host {

// Everything the host decides at start: identity, window, the origins the interface may reach,
// and the interface's entry point. Built once, before the event loop starts.
struct HostConfig
{
    AppIdentity identity;
    WindowConfig window;
    QStringList allowedOrigins;  // "https://host[:port]"
    QString entryPage;           // URL of the interface's entry view
    QString devQmlDir;           // non-empty: views are loaded from this folder instead
};

// Reads the build-time settings and the environment.
Result<HostConfig> buildHostConfig();

// Runs `buildHostConfig` on a thread of its own with an 8 MiB stack and waits for it.
Result<HostConfig> buildHostConfigOnOwnThread();

} // namespace gf::host
