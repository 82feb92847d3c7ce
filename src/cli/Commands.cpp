/*
 * The one table of gearframe-cli commands, each pairing a name and a usage line with its run
 * function defined in that command's file. It is a function-local static built on first call and
 * shared by every caller.
 */
#include "cli/Commands.h"

namespace gf::cli {

int runProbe(const QStringList &args);
int runRideInfo(const QStringList &args);
int runSync(const QStringList &args);
int runRender(const QStringList &args);
int runFrame(const QStringList &args);

const QList<Command> &commands()
{
    static const QList<Command> table = {
        // Each command's file adds its line: {"name", "name ARGS", runName},
        {"probe", "probe FILE", runProbe},
        {"ride-info", "ride-info FILE", runRideInfo},
        {"sync", "sync --video FILE... [--rear FILE...] [--ride FILE] [--auto-sync]", runSync},
        {"render", "render --video FILE... [--ride FILE] [--mode MODE] ... -o OUT.mp4 (render --help)", runRender},
        {"frame", "frame --video FILE... [--ride FILE] --at SECONDS ... -o OUT.png", runFrame},
    };
    return table;
}

} // namespace gf::cli
