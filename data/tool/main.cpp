/*
 * Runs KvlTool on the arguments after the program name, writing to stdout and stderr.
 */
#include "data/tool/KvlTool.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return KvlTool(out, err).run(app.arguments().mid(1));
}
