#pragma once

#include <QStringList>
#include <QTextStream>

/// The kvltool command line: checks, shows, converts and reads logger files without the window.
class KvlTool
{
public:
    KvlTool(QTextStream& out, QTextStream& err)
        : m_out(out)
        , m_err(err)
    { }

    /// Runs the subcommand named first in `arguments` (the program's name left out; `--verbose`
    /// anywhere switches the diagnostics on); returns the exit status: 0 done, 1 a file or logger
    /// failed, 2 bad arguments.
    int run(QStringList arguments);

    static QString usage();
    /// The project's version, as the build and the package carry it.
    static QString version();

private:
    QTextStream& m_out;
    QTextStream& m_err;
};
