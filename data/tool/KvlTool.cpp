/*
 * Dispatches the command-line tool. A help request prints the usage text. Otherwise the first
 * argument names a command object, which is built over the shared output and error streams and run
 * with the remaining arguments. An empty or unknown name is reported as bad arguments.
 */
#include "data/tool/KvlTool.h"

#include "data/tool/CheckCommand.h"
#include "data/tool/ConvertCommand.h"
#include "data/tool/InfoCommand.h"
#include "data/tool/ReadCommand.h"

#include <memory>

int KvlTool::run(const QStringList& arguments)
{
    const QString command = arguments.value(0);
    // --help anywhere in the arguments wins, so "kvltool convert --help" prints this general usage
    // rather than reaching the command's own parser.
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")
        || arguments.contains(QLatin1String("--help"))) {
        out << usage();
        out.flush();
        // Help returns Success without building any command.
        return ToolCommand::Success;
    }

    // Stays null when the name matches none of the four commands.
    std::unique_ptr<ToolCommand> tool;
    if (command == QLatin1String("check"))
        tool = std::make_unique<CheckCommand>(out, err);
    else if (command == QLatin1String("info"))
        tool = std::make_unique<InfoCommand>(out, err);
    else if (command == QLatin1String("convert"))
        tool = std::make_unique<ConvertCommand>(out, err);
    else if (command == QLatin1String("read"))
        tool = std::make_unique<ReadCommand>(out, err);

    if (!tool) {
        // An empty first argument means no command was given; any other unmatched text is echoed
        // back in quotes.
        return ToolCommand::reportBadArguments(err, command.isEmpty()
                                                        ? QStringLiteral("no command given")
                                                        : QStringLiteral("unknown command '%1'").arg(command));
    }
    // mid(1) drops the command name, so each command sees only its own options and paths.
    return tool->run(arguments.mid(1));
}

QString KvlTool::usage()
{
    // Printed verbatim for a help request; it documents each command's options, defaults and exit
    // statuses.
    return QStringLiteral(
        "Usage: kvltool COMMAND [OPTIONS] [PATH...]\n"
        "Checks, shows, converts and reads KV logger files without the window.\n"
        "\n"
        "Commands:\n"
        "  check PATH...        One line per KVL file: its path and OK or INVALID. A folder\n"
        "                       stands for every plain file directly in it. Exit status 0 when\n"
        "                       all are valid, 1 otherwise.\n"
        "  info [--json] FILE   Every field of the logger kept in FILE, as \"name: value\" lines\n"
        "                       or as one JSON object. Values are in degrees Celsius and per cent,\n"
        "                       times local (yyyy-MM-ddTHH:mm:ss).\n"
        "  convert [--pdf] [--csv] [--out DIR] [--lang ru|en] [--mono] [--unit C|F|K]\n"
        "          [--precision 1-4] [--overwrite|--skip] PATH...\n"
        "                       Converts KVL files (a folder: every file directly in it) into\n"
        "                       PDF reports and/or CSV tables in DIR, one line per file with\n"
        "                       its result. Existing targets are skipped unless --overwrite is\n"
        "                       given. --mono makes black-and-white reports.\n"
        "  read [--port PORT] [--out DIR] [--format kvl,pdf,csv] [--unit C|F|K]\n"
        "       [--precision 1-4]\n"
        "                       Reads every logger on the 1-Wire line in full and saves it in\n"
        "                       DIR, named by its serial number; prints each saved path.\n"
        "                       PORT is sim (the built-in simulated line), sim:FILE\n"
        "                       (a scenario file), serial:DEVICE (a DS2480B adapter),\n"
        "                       usb or usb:BUS-PORTS (a DS2490 USB adapter), usb-socket:PATH\n"
        "                       (a DS2490 emulator on a socket) or usb-sim (the built-in\n"
        "                       line through an emulated DS2490);\n"
        "                       without --port, KVMORVANE_PORT is used.\n"
        "\n"
        "DIR defaults to ~/KVMorvane/Autosave; the unit, precision, report language and colours\n"
        "default to the program's settings, which kvltool never changes.\n"
        "Exit status: 0 done, 1 a file or logger failed, 2 bad arguments.\n");
}
