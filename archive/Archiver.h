#pragma once

#include "archive/ArchiveEntry.h"
#include "archive/ArchiveSettings.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

class ArchiveSpool;
class ReadingArchive;

/// The one entry point of the save paths. A file is always written first; archiveFile then
/// records it in the spool (on disk before anything else), stores it in the archive and drops
/// the spool item. When the archive cannot be written the item stays and sync() delivers it
/// later, so a reading is never lost.
class Archiver
{
public:
    enum class State {
        Off, ///< switched off
        Ok, ///< archive reached, nothing waiting
        Spooled, ///< archive reached earlier, items waiting
        Failing, ///< the last attempt failed (reason)
    };
    struct Status
    {
        State state = State::Off;
        int spooled = 0;
        QString reason;
        /// One line for the window's state display and kvltool.
        QString text() const;
    };

    /// The settings of KVMorvane.ini and the default spool file.
    Archiver();
    Archiver(const ArchiveSettings& settings, const QString& spoolPath);
    ~Archiver();
    Archiver(const Archiver&) = delete;
    Archiver& operator=(const Archiver&) = delete;

    /// Optional, before writing `path`: records the intent, so that a save killed between the
    /// file and the archive is still found by the next sync().
    void expect(const QString& path, ArchiveEntry::Source source);
    /// After the KVL file at `path` is written. False (with `reason`) only when the file is no
    /// valid KVL file or neither archive nor spool could take it; spooled counts as success.
    bool archiveFile(const QString& path, ArchiveEntry::Source source, QString* reason = nullptr);
    /// Delivers the spooled items, oldest first, until one fails; the number delivered. After a
    /// failure this object waits retryDelayMs before it tries the archive again (saves meanwhile
    /// go to the spool at once, so a server that is down does not hold up every save).
    int sync();
    Status status();

    /// The archive itself for listing, export and removal; null when off or not reachable.
    ReadingArchive* archive();

    static constexpr int retryDelayMs = 30000;

private:
    bool mayTry() const;
    bool deliver(qint64 spoolId, const ArchiveEntry& entry);
    bool openSpool();

    ArchiveSettings m_settings;
    std::unique_ptr<ArchiveSpool> m_spool;
    std::unique_ptr<ReadingArchive> m_archive;
    QString m_lastFailure;
    QElapsedTimer m_sinceFailure;
};
