#pragma once

#include "archive/Archiver.h"
#include "archive/ReadingArchive.h"

#include <memory>
#include <optional>

class TabletDevice_Data;

/// What the window does with the archive of readings, without widgets: its switch, its state
/// line, searching, opening a reading as a snapshot and removing readings.
class ArchiveBrowser
{
public:
    /// The settings of KVMorvane.ini and the default spool.
    ArchiveBrowser();
    ~ArchiveBrowser();

    bool enabled() const { return m_settings.engine() != ArchiveSettings::Engine::Off; }
    /// Stores the switch and reconnects; an archive configured off stays off.
    void setEnabled(bool enabled);
    /// "Архив: …" for the status bar.
    QString stateText();
    /// Delivers what waits in the spool; the number delivered.
    int sync() { return m_archiver->sync(); }

    /// None with `error` when the archive is off or cannot be searched.
    std::optional<QVector<ArchiveRecord>> find(const ArchiveQuery& query, QString* error);
    /// The stored reading as the file view shows a KVL file; null with `reason`.
    std::unique_ptr<TabletDevice_Data> open(qint64 id, QString* reason);
    /// Removes the reading from the archive only; false with `reason`.
    bool remove(qint64 id, QString* reason);
    /// Null with `reason` when off or not reachable.
    ReadingArchive* archive(QString* reason);

private:
    ArchiveSettings m_settings;
    std::unique_ptr<Archiver> m_archiver;
};
