#include "sim/SimChipRegistry.h"

#include "sim/chips/Ds1922ChipFactory.h"
#include "sim/chips/Ds1925ChipFactory.h"

const QVector<SimChipRegistry::Entry>& SimChipRegistry::entries()
{
    // One line per chip family: {family, {model names}, factory}.
    static const QVector<Entry> list = {
        {0x41, {QStringLiteral("DS1922L"), QStringLiteral("DS1922T"), QStringLiteral("DS1922E"), QStringLiteral("DS1922F"), QStringLiteral("DS1923")},
         makeDs1922Chip},
        {0x53, {QStringLiteral("DS1925"), QStringLiteral("DS1925L")}, makeDs1925Chip},
    };
    return list;
}

const SimChipRegistry::Entry* SimChipRegistry::find(const QString& model)
{
    for (const Entry& entry : entries())
        if (entry.models.contains(model, Qt::CaseInsensitive))
            return &entry;
    return nullptr;
}
