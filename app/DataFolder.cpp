#include "app/DataFolder.h"

#include <QCoreApplication>
#include <QDir>

QString dataFilePath(const QString& relative)
{
    const QDir folder(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QStringLiteral(KV_DATA_FROM_BIN));
    return QDir::cleanPath(folder.absoluteFilePath(relative));
}
