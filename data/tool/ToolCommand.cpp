/*
 * Shared argument parsing and bad-argument reporting for the tool's commands.
 */
#include "data/tool/ToolCommand.h"

bool ToolCommand::parse(QCommandLineParser& parser, const QString& command, const QStringList& arguments)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // QCommandLineParser skips the first element as the program name. Single-dash words such as
    // -out parse as long options.
    if (!parser.parse(QStringList{QStringLiteral("kvltool ") + command} + arguments)) {
        badArguments(parser.errorText());
        return false;
    }
    return true;
}

int ToolCommand::reportBadArguments(QTextStream& err, const QString& message)
{
    err << "kvltool: " << message << "\n"
        << "Try 'kvltool --help'.\n";
    err.flush();
    return BadArguments;
}
