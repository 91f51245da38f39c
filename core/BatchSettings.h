#pragma once

#include <QString>

/// The last choices of the batch conversion of KVL files.
struct BatchSettings
{
    bool toPdf = true;
    bool toCsv = false;
    QString inDir;
    QString outDir;

    bool operator==(const BatchSettings& other) const
    {
        return toPdf == other.toPdf && toCsv == other.toCsv && inDir == other.inDir && outDir == other.outDir;
    }
    bool operator!=(const BatchSettings& other) const { return !(*this == other); }
};
