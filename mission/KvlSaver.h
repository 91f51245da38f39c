#pragma once

#include "archive/ArchiveEntry.h"

#include <QString>

#include <memory>

class Archiver;
class TabletDevice_Data;

/// Writes a logger's KVL file and hands it to the archive: the intent is recorded before the
/// file is written (so a save cut short is still found later), the file goes to the archive
/// after it, then whatever waited in the spool. The archive never fails a save: what it cannot
/// take waits in the spool.
class KvlSaver
{
public:
    explicit KvlSaver(ArchiveEntry::Source source);
    ~KvlSaver();
    KvlSaver(KvlSaver&&) noexcept;
    KvlSaver& operator=(KvlSaver&&) noexcept;

    /// Writes the file and archives it; the save's error text, empty when written.
    QString save(const TabletDevice_Data& snapshot, const QString& path);
    /// Writes the file only; archive() follows when the caller can spare the time.
    QString write(const TabletDevice_Data& snapshot, const QString& path);
    /// Hands the file written at `path` to the archive, then what waited in the spool.
    void archive(const QString& path);
    /// Why the last file could be kept neither in the archive nor in the spool; empty otherwise.
    QString trouble() const { return m_trouble; }

    /// Sends what waits in the spool when something does and the archive was not failing.
    static void sendSpooled(Archiver& archiver);

private:
    Archiver& archiver();

    ArchiveEntry::Source m_source;
    std::unique_ptr<Archiver> m_archiver;
    QString m_trouble;
};
