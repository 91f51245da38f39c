/*
 * Lists the chip families a scenario can name and finds the one serving a model; each entry pairs
 * a family code and its model names with a factory, and find walks the list in order.
 */
#include "sim/SimChipRegistry.h"

#include "sim/SimIdChip.h"
#include "sim/chips/Ds1921ChipFactory.h"
#include "sim/chips/Ds1922ChipFactory.h"
#include "sim/chips/Ds1925ChipFactory.h"

namespace {

std::unique_ptr<SimChip> serialNumberChip(const QByteArray& rom, const QJsonObject&, SimClock& clock, QString*)
{
    quint64 serial = 0;
    // Bytes 6 down to 1 are read most significant first, undoing SimRom::make, which stores the
    // serial least significant first from byte 1: 0xAB in byte 1 and zeros in bytes 2 to 6 give
    // serial 0xAB.
    for (int i = 6; i >= 1; --i)
        serial = (serial << 8) | quint8(rom.at(i));
    return std::make_unique<SimIdChip>(clock, serial, SimIdChip::serialNumberFamily);
}

} // namespace

const QVector<SimChipRegistry::Entry>& SimChipRegistry::entries()
{
    // One line per chip family: {family, {model names}, factory}.
    static const QVector<Entry> list = {
        {SimIdChip::serialNumberFamily, {QStringLiteral("DS2401")}, &serialNumberChip},
        {0x21, {QStringLiteral("DS1921G"), QStringLiteral("DS1921H"), QStringLiteral("DS1921Z")}, makeDs1921Chip},
        {0x41,
         {QStringLiteral("DS1922L"), QStringLiteral("DS1922T"), QStringLiteral("DS1922E"), QStringLiteral("DS1922F"),
          QStringLiteral("DS1923")},
         makeDs1922Chip},
        {0x53, {QStringLiteral("DS1925"), QStringLiteral("DS1925L")}, makeDs1925Chip},
    };
    return list;
}

const SimChipRegistry::Entry* SimChipRegistry::find(const QString& model)
{
    // Case is ignored, so "ds1921g" finds the DS1921G entry; the pointer is into the static list
    // and stays valid.
    for (const Entry& entry : entries())
        if (entry.models.contains(model, Qt::CaseInsensitive))
            return &entry;
    return nullptr;
}
