#pragma once

#include <QStringList>

// One function per `gearframe-cli` command; each takes the arguments after the command's name
// and returns the process exit status (0 success, 2 bad input, 1 anything else).
namespace gf::cli {

struct Command
{
    const char *name;
    const char *usage;   // one line, shown by `gearframe-cli help`
    int (*run)(const QStringList &args);
};

// The table of commands; each command's file adds itself here.
const QList<Command> &commands();

} // namespace gf::cli
