/*
 * Builds the names of saved logger files. autosaveBaseName starts from the device's ROM text and
 * adds "_" and the device's sanitized comment only when the settings ask for it and the device is
 * writable. freeFileName then finds an unused path in a folder.
 */
#include "data/SaveFileNames.h"

#include "core/FileNames.h"
#include "core/SettingsSource.h"
#include "onewire/TabletDevice.h"

#include <QDir>
#include <QFileInfo>

QString autosaveBaseName(const TabletDevice& device)
{
    QString base = device.romString();
    if (SettingsSource::current().commentInFileName() && device.isWritable())
        base += QLatin1Char('_') + sanitizeName(device.comment());
    return base;
}

QString freeFileName(const QString& folder, const QString& base, const QString& extension)
{
    const QDir dir(folder);
    QString path = dir.filePath(base + extension);
    // Example: with report.csv and report_2.csv present, the loop tries report_3.csv next and
    // returns it.
    for (int counter = 2; QFileInfo::exists(path); ++counter)
        path = dir.filePath(QStringLiteral("%1_%2%3").arg(base, QString::number(counter), extension));
    return path;
}
