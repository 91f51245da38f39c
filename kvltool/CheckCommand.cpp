#include "kvltool/CheckCommand.h"

#include "core/LocalPath.h"
#include "data/KvlFile.h"

int CheckCommand::run(const QStringList& arguments)
{
    QCommandLineParser parser;
    if (!parse(parser, QStringLiteral("check"), arguments))
        return BadArguments;
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return badArguments(QStringLiteral("check needs at least one file or folder"));

    // Every file met gets a line; one that cannot be read says why and is no forgery.
    bool allValid = true;
    for (const QString& path : paths) {
        QString folderError;
        const QStringList files = isFolder(path) ? filesInFolder(path, &folderError) : QStringList{path};
        if (!folderError.isEmpty()) {
            allValid = false;
            m_out << LocalPath::shown(path) << "\tUNREADABLE\t" << folderError << '\n';
        }
        for (const QString& file : files) {
            QString reason;
            const int check = readKvl(file, nullptr, nullptr, &reason);
            allValid = allValid && check > 0;
            m_out << LocalPath::shown(file) << '\t'
                  << (check > 0        ? QStringLiteral("OK")
                          : check == 0 ? QStringLiteral("INVALID")
                                       : QStringLiteral("UNREADABLE\t") + reason)
                  << '\n';
        }
    }
    m_out.flush();
    return allValid ? Success : Failure;
}
