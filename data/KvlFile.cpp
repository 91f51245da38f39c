#include "data/KvlFile.h"

#include "core/SettingsSource.h"
#include "data/KvlFormat.h"
#include "data/TabletDevice_Data.h"
#include "onewire/TabletDeviceFactory.h"

#include <QDir>
#include <QFile>

#include <memory>

int readKvl(const QString& fileName, RomCode* rom, QByteArray* image)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The size is checked first so that a large or odd file is never read or deciphered.
    if (!KvlFormat::isPlausibleSize(file.size()))
        return 0;
    const QByteArray content = file.readAll();
    RomCode storedRom;
    QByteArray storedImage;
    if (!KvlFormat::decode(content, SettingsSource::current().kvlKey(), &storedRom, &storedImage)
        || !TabletDeviceFactory::isImageLongEnough(storedRom, storedImage))
        return 0;
    if (rom)
        *rom = storedRom;
    if (image)
        *image = storedImage;
    return 1;
}

TabletDevice_Data* loadKvl(const QString& fileName)
{
    RomCode rom;
    QByteArray image;
    if (readKvl(fileName, &rom, &image) <= 0)
        return nullptr;

    const std::unique_ptr<TabletDevice> device(TabletDeviceFactory::create(rom, image));
    if (!device)
        return nullptr;
    auto snapshot = std::make_unique<TabletDevice_Data>(device.get());
    if (snapshot->modelName().isEmpty())
        return nullptr;
    return snapshot.release();
}

QStringList filesInFolder(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}
