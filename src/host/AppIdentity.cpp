/*
 * Fixed identity values, and a main window that opens at 1400 × 900 and cannot shrink below 900 ×
 * 600.
 */
#include "host/AppIdentity.h"

namespace gf::host {

AppIdentity appIdentity()
{
    return {QStringLiteral("Gearframe"), QStringLiteral("0.1.0"), QStringLiteral("com.gearframe.app")};
}

WindowConfig mainWindowConfig()
{
    return {QStringLiteral("main"), QStringLiteral("Gearframe"), QSize(1400, 900), QSize(900, 600)};
}

} // namespace gf::host
