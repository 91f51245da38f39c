#pragma once

#include "kvltool/KvlTool.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// What one kvltool run printed and answered, for tests that link kv_kvltool.
struct KvlToolRun
{
    int status;
    QString out;
    QString err;
};

inline KvlToolRun runKvlTool(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = KvlTool(outStream, errStream).run(arguments);
    return {status, out, err};
}
