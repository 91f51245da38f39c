#include "sim/SimChipRegistry.h"

const QVector<SimChipRegistry::Entry>& SimChipRegistry::entries()
{
    // One line per chip family: {family, {model names}, factory}.
    static const QVector<Entry> list = {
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
