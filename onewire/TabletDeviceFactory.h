#pragma once

#include "onewire/RomCode.h"

#include <QByteArray>
#include <QList>

class OneWireSession;
class TabletDevice;

/// Makes the device object of the right model class from a 1-Wire ROM code. Models register
/// one Factory per family code (see RegisterTabletDeviceFactory); the registry is created on
/// first use, so the order of registration does not matter.
class TabletDeviceFactory
{
public:
    class Factory
    {
    public:
        virtual ~Factory() = default;
        /// A live device on the session's line; null when it cannot be made.
        virtual TabletDevice* create(const RomCode& rom, OneWireSession* session) const = 0;
        /// A device without session decoded from a stored memory image; null when it is not valid.
        virtual TabletDevice* create(const RomCode& rom, const QByteArray& memoryImage) const = 0;
        /// The length a stored memory image needs to be decoded (it may depend on its registers).
        virtual int requiredImageSize(const QByteArray& memoryImage) const = 0;
    };

    /// Registers `factory` (not owned) for `familyId`; a family already present keeps its first
    /// factory and the second registration is logged.
    static void addFactory(int familyId, Factory* factory);
    /// Null for a ROM not of 8 words (logged), an unknown family, or a failed construction.
    static TabletDevice* create(const RomCode& rom, OneWireSession* session);
    static TabletDevice* create(const RomCode& rom, const QByteArray& memoryImage);
    /// False when the model of the ROM's family needs a longer image than `memoryImage`; true
    /// for a family no model knows.
    static bool isImageLongEnough(const RomCode& rom, const QByteArray& memoryImage);
    /// The registered family codes, ascending.
    static QList<int> families();
};

/// The factory of one model class. The model provides
///   static TabletDevice* create(const RomCode& rom, OneWireSession* session);
///   static TabletDevice* create(const RomCode& rom, const QByteArray& memoryImage);
///   static int requiredImageSize(const QByteArray& memoryImage);
/// which are called only with 8-word ROM codes of its own family. One static instance per model,
/// in the model's source file, registers it:
///   static RegisterTabletDeviceFactory<TabletDevice_DS1921> registerDS1921(0x21);
template <class Model>
class RegisterTabletDeviceFactory : public TabletDeviceFactory::Factory
{
public:
    explicit RegisterTabletDeviceFactory(int familyId)
        : m_familyId(familyId)
    {
        TabletDeviceFactory::addFactory(familyId, this);
    }

    TabletDevice* create(const RomCode& rom, OneWireSession* session) const override
    {
        return fits(rom) ? Model::create(rom, session) : nullptr;
    }

    TabletDevice* create(const RomCode& rom, const QByteArray& memoryImage) const override
    {
        return fits(rom) ? Model::create(rom, memoryImage) : nullptr;
    }

    int requiredImageSize(const QByteArray& memoryImage) const override
    {
        return Model::requiredImageSize(memoryImage);
    }

private:
    bool fits(const RomCode& rom) const { return rom.size() == 8 && rom.at(0) == m_familyId; }

    const int m_familyId;
};
