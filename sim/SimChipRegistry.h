#pragma once

#include "sim/SimChip.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>

/// The chip emulators a scenario file can name, one entry per chip family.
class SimChipRegistry
{
public:
    /// Builds a chip from its scenario entry; `rom` is already made from the model's family and
    /// the entry's serial. The factory reads its own model-specific keys; on a bad entry it
    /// returns null and says why in `error`.
    using Factory = std::function<std::unique_ptr<SimChip>(const QByteArray& rom, const QJsonObject& entry,
                                                           SimClock& clock, QString* error)>;

    struct Entry
    {
        quint8 family;
        /// Model names as a scenario writes them, for example "DS1921G".
        QStringList models;
        Factory factory;
    };

    /// The entry serving `model`, or null.
    static const Entry* find(const QString& model);
    static const QVector<Entry>& entries();
};
