#pragma once

#include <QString>

/// What automatic processing saves for each logger, and where.
struct AutoSaveSettings
{
    bool saveKvl = false;
    bool savePdf = false;
    bool saveCsv = false;
    QString path;

    bool operator==(const AutoSaveSettings& other) const
    {
        return saveKvl == other.saveKvl && savePdf == other.savePdf && saveCsv == other.saveCsv && path == other.path;
    }
    bool operator!=(const AutoSaveSettings& other) const { return !(*this == other); }
};
