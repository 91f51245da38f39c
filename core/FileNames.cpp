#include "core/FileNames.h"

#include <QDir>
#include <QFileInfo>

QString sanitizeName(const QString& text)
{
    static const QString allowed
        = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                         "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя-._ ()!");
    QString result = text;
    for (QChar& c : result) {
        if (!allowed.contains(c))
            c = QLatin1Char('_');
    }
    return result;
}

QString parentDirectory(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

QString relativePath(const QString& folder, const QString& path)
{
    return QDir(folder).relativeFilePath(path);
}
