#pragma once

#include "archive/ArchiveEntry.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <optional>

/// The local SQLite file that keeps what the archive could not take yet
/// (~/KVMorvane/archive-spool.sqlite). Each add is committed to disk before it returns.
class ArchiveSpool
{
public:
    explicit ArchiveSpool(const QString& path = defaultPath());
    ~ArchiveSpool();
    ArchiveSpool(const ArchiveSpool&) = delete;
    ArchiveSpool& operator=(const ArchiveSpool&) = delete;

    static QString defaultPath();

    struct Item
    {
        qint64 id = 0;
        QString path;
        ArchiveEntry::Source source = ArchiveEntry::Source::DeviceView;
        QString station;
        QDateTime savedAt;
        QByteArray kvl; ///< empty: only the intent to save `path` was recorded
    };

    bool open();
    QString error() const { return m_error; }
    /// The id of the new item, none on a failure.
    std::optional<qint64> add(const Item& item);
    bool removeItem(qint64 id);
    /// Drops the intents recorded for `path` (items without bytes).
    bool removeIntents(const QString& path);
    /// Oldest first from the item after `afterId`, at most `limit`.
    std::optional<QVector<Item>> items(qint64 afterId, int limit);
    /// -1 on a failure.
    int count();

private:
    bool fail(const QString& detail);

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    QString m_error;
};
