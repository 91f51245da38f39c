/*
 * Runs the convert subcommand. It parses and checks its options, creates the output folder, then
 * hands each path to a KvlBatchConverter and prints one tab-separated line per result row. The
 * exit status is Failure when the folder cannot be made or any row failed.
 */
#include "data/tool/ConvertCommand.h"

#include "app/Settings.h"
#include "data/KvlBatchConverter.h"
#include "data/tool/DisplayOptions.h"

#include <QDir>
#include <QFileInfo>

int ConvertCommand::run(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption pdf(QStringLiteral("pdf"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    // Without --out, output goes to the Autosave folder under Settings::homeFolder().
    const QCommandLineOption outDir(QStringLiteral("out"), QString(), QStringLiteral("dir"),
                                    Settings::homeFolder() + QStringLiteral("/Autosave"));
    const QCommandLineOption overwrite(QStringLiteral("overwrite"));
    const QCommandLineOption skip(QStringLiteral("skip"));
    const DisplayOptions display;
    parser.addOptions({pdf, csv, outDir, overwrite, skip});
    display.addTo(parser);
    if (!parse(parser, QStringLiteral("convert"), arguments))
        return BadArguments;

    // Only CSV output is accepted: --pdf is refused outright and --csv is required.
    if (parser.isSet(pdf))
        return badArguments(QStringLiteral("PDF reports are not available in this version; use --csv"));
    if (!parser.isSet(csv))
        return badArguments(QStringLiteral("choose the target format with --csv"));
    if (parser.isSet(overwrite) && parser.isSet(skip))
        return badArguments(QStringLiteral("--overwrite and --skip exclude each other"));
    if (parser.positionalArguments().isEmpty())
        return badArguments(QStringLiteral("convert needs at least one file or folder"));
    const QString displayError = display.apply(parser);
    if (!displayError.isEmpty())
        return badArguments(displayError);

    const QString output = parser.value(outDir);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(output)) {
        err << "kvltool: cannot create the output folder " << output << '\n';
        err.flush();
        return Failure;
    }

    // Skip is chosen whenever --overwrite is absent, so --skip only matters for the exclusion
    // check above. The same choice answers every conflict, whatever the file name.
    const auto choice = parser.isSet(overwrite) ? KvlBatchConverter::Conflict::Replace
                                                : KvlBatchConverter::Conflict::Skip;
    bool anyFailed = false;
    KvlBatchConverter converter(
        true, output, [choice](const QString&) { return choice; },
        [&](const KvlBatchConverter::Row& row) {
            out << row.file << '\t' << row.result << '\n';
            anyFailed = anyFailed || row.failed;
        });
    for (const QString& path : parser.positionalArguments()) {
        // Anything that is not a directory, including a missing path, goes to convertFile.
        if (QFileInfo(path).isDir())
            converter.convertFolder(path);
        else
            converter.convertFile(path);
    }
    out.flush();
    return anyFailed ? Failure : Success;
}
