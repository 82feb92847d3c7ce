#include "cli/Commands.h"

namespace gf::cli {

int runProbe(const QStringList &args);
int runRideInfo(const QStringList &args);
int runSync(const QStringList &args);

const QList<Command> &commands()
{
    static const QList<Command> table = {
        // Each command's file adds its line: {"name", "name ARGS", runName},
        {"probe", "probe FILE", runProbe},
        {"ride-info", "ride-info FILE", runRideInfo},
        {"sync", "sync --video FILE... [--rear FILE...] [--ride FILE] [--auto-sync]", runSync},
    };
    return table;
}

} // namespace gf::cli
