#pragma once

#include "pdf/Document.h"

#include <QString>

class TabletDevice_Data;

/// The mission report document of one snapshot, dated with the snapshot's save time.
class SnapshotReport : public DynamicPdf::Document
{
public:
    /// In `language` (0 Russian, 1 English) and in colour or black and white.
    SnapshotReport(const TabletDevice_Data& snapshot, int language, bool colour);

protected:
    void buildPages() override;

private:
    const TabletDevice_Data& m_snapshot;
    const int m_language;
    const bool m_colour;
};

/// Writes the mission report of `snapshot` in the language and colours of the installed
/// settings and notes the save time on it; an empty text on success, else the error text. The
/// target is replaced only by a complete file.
QString savePdf(TabletDevice_Data& snapshot, const QString& fileName);
/// As above, in `language` (0 Russian, 1 English) and in colour or black and white; `reason`
/// gets the system's reason of a failure.
QString savePdf(TabletDevice_Data& snapshot, const QString& fileName, int language, bool colour,
                QString* reason = nullptr);
