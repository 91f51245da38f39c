#include "kvltool/CheckCommand.h"

#include "data/KvlFile.h"

#include <QFileInfo>

int CheckCommand::run(const QStringList& arguments)
{
    QCommandLineParser parser;
    if (!parse(parser, QStringLiteral("check"), arguments))
        return BadArguments;
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return badArguments(QStringLiteral("check needs at least one file or folder"));

    bool allValid = true;
    for (const QString& path : paths) {
        const QStringList files = QFileInfo(path).isDir() ? filesInFolder(path) : QStringList{path};
        for (const QString& file : files) {
            const bool valid = readKvl(file) > 0;
            allValid = allValid && valid;
            m_out << file << '\t' << (valid ? "OK" : "INVALID") << '\n';
        }
    }
    m_out.flush();
    return allValid ? Success : Failure;
}
