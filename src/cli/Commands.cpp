#include "cli/Commands.h"

namespace gf::cli {

const QList<Command> &commands()
{
    static const QList<Command> table = {
        // Each command's file adds its line: {"name", "name ARGS", runName},
    };
    return table;
}

} // namespace gf::cli
