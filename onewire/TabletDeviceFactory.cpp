/*
 * Maps 1-Wire family codes to model factories and builds devices through them. The registry is a
 * function-local static built on first call, so static registrations in any translation unit can
 * use it in any order. Each public call goes through factoryFor(), which checks the ROM length and
 * looks up family word 0.
 */
#include "onewire/TabletDeviceFactory.h"

#include "onewire/OneWireLog.h"

#include <map>

namespace {

std::map<int, TabletDeviceFactory::Factory*>& registry()
{
    // std::map keeps keys sorted, which makes families() ascending.
    static std::map<int, TabletDeviceFactory::Factory*> factories;
    return factories;
}

const TabletDeviceFactory::Factory* factoryFor(const RomCode& rom)
{
    if (rom.size() != 8) {
        qCWarning(kvOneWire).noquote() << "Warning: TabletDeviceFactory::create: rom.size() != 8;";
        return nullptr;
    }
    const auto found = registry().find(rom.at(0));
    return found == registry().end() ? nullptr : found->second;
}

} // namespace

void TabletDeviceFactory::addFactory(int familyId, Factory* factory)
{
    // emplace does not overwrite, so the first factory for a family stays.
    if (!registry().emplace(familyId, factory).second)
        qCWarning(kvOneWire).noquote() << "Warning: TabletDeviceFactory::addFactory: familyID already exists;";
}

TabletDevice* TabletDeviceFactory::create(const RomCode& rom, OneWireSession* session)
{
    const Factory* factory = factoryFor(rom);
    return factory ? factory->create(rom, session) : nullptr;
}

TabletDevice* TabletDeviceFactory::create(const RomCode& rom, const QByteArray& memoryImage)
{
    const Factory* factory = factoryFor(rom);
    return factory ? factory->create(rom, memoryImage) : nullptr;
}

bool TabletDeviceFactory::isImageLongEnough(const RomCode& rom, const QByteArray& memoryImage)
{
    const Factory* factory = factoryFor(rom);
    // An unknown family counts as long enough.
    return !factory || memoryImage.size() >= factory->requiredImageSize(memoryImage);
}

QList<int> TabletDeviceFactory::families()
{
    QList<int> families;
    for (const auto& entry : registry())
        families << entry.first;
    return families;
}
