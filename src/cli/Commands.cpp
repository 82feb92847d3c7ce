#include "cli/Commands.h"

namespace gf::cli {

int runProbe(const QStringList &args);

const QList<Command> &commands()
{
    static const QList<Command> table = {
        // Each command's file adds its line: {"name", "name ARGS", runName},
        {"probe", "probe FILE", runProbe},
    };
    return table;
}

} // namespace gf::cli
