/*
 * Entry point of the command-line tool: it sets up a GUI application that can run without a
 * display, handles help and version itself, and hands the remaining arguments to the command whose
 * name matches the first one.
 */
#include "cli/Commands.h"
#include "common/Log.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

void printUsage(FILE *out)
{
    std::fprintf(out, "usage: gearframe-cli COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto &command : gf::cli::commands())
        std::fprintf(out, "  %s\n", command.usage);
    std::fprintf(out, "  help\n  version\n");
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing text needs a GUI application, but the command line must work without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gf::installMessageHandler();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gearframe-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GEARFRAME_VERSION));

    // Drops the program name; when no command is given, usage goes to stderr and the exit code is
    // 2.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        printUsage(stderr);
        return 2;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage(stdout);
        return 0;
    }
    if (name == QLatin1String("version") || name == QLatin1String("--version")) {
        std::printf("gearframe-cli %s\n", GEARFRAME_VERSION);
        return 0;
    }
    // Commands are matched by exact name in table order, after help and version have been checked,
    // so those two names can never reach a command.
    for (const auto &command : gf::cli::commands()) {
        if (name == QLatin1String(command.name))
            return command.run(args);
    }
    std::fprintf(stderr, "gearframe-cli: unknown command '%s'\n", qPrintable(name));
    printUsage(stderr);
    return 2;
}
