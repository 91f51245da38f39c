#include "archive/ArchiveSpool.h"

#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("kv_archive_spool_%1").arg(++counter);
}

} // namespace

ArchiveSpool::ArchiveSpool(const QString& path)
    : m_path(path)
    , m_connection(nextConnectionName())
{ }

ArchiveSpool::~ArchiveSpool()
{
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QString ArchiveSpool::defaultPath()
{
    return Settings::homeFolder() + QStringLiteral("/archive-spool.sqlite");
}

bool ArchiveSpool::fail(const QString& detail)
{
    m_error = QStringLiteral("archive spool %1: %2").arg(m_path, detail);
    return false;
}

bool ArchiveSpool::open()
{
    if (m_db.isValid() && m_db.isOpen())
        return true;
    if (!m_db.isValid()) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        if (!m_db.isValid())
            return fail(QStringLiteral("Qt's SQL driver QSQLITE is not installed"));
        m_db.setDatabaseName(m_path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (!m_db.open())
        return fail(m_db.lastError().text());
    QSqlQuery query(m_db);
    // The program and kvltool may use the spool at once; every add reaches the disk before it
    // returns, so what is spooled survives a crash.
    for (const QString& statement :
         {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS spool (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL,"
                         " source TEXT NOT NULL, station TEXT NOT NULL, saved_at INTEGER NOT NULL, kvl BLOB)")})
        if (!query.exec(statement)) {
            const QString detail = query.lastError().text();
            m_db.close();
            return fail(detail);
        }
    return true;
}

std::optional<qint64> ArchiveSpool::add(const Item& item)
{
    if (!open())
        return std::nullopt;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO spool (path, source, station, saved_at, kvl) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(item.path);
    query.addBindValue(ArchiveEntry::sourceName(item.source));
    query.addBindValue(item.station);
    query.addBindValue(item.savedAt.toMSecsSinceEpoch());
    query.addBindValue(item.kvl.isEmpty() ? QVariant(QVariant::ByteArray) : QVariant(item.kvl));
    if (!query.exec()) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    return query.lastInsertId().toLongLong();
}

bool ArchiveSpool::removeItem(qint64 id)
{
    if (!open())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM spool WHERE id = ?"));
    query.addBindValue(id);
    return query.exec() || fail(query.lastError().text());
}

bool ArchiveSpool::removeIntents(const QString& path)
{
    if (!open())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM spool WHERE path = ? AND kvl IS NULL"));
    query.addBindValue(path);
    return query.exec() || fail(query.lastError().text());
}

std::optional<QVector<ArchiveSpool::Item>> ArchiveSpool::items(qint64 afterId, int limit)
{
    if (!open())
        return std::nullopt;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT id, path, source, station, saved_at, kvl FROM spool WHERE id > ? ORDER BY id LIMIT ?"));
    query.addBindValue(afterId);
    query.addBindValue(limit);
    if (!query.exec()) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    QVector<Item> items;
    while (query.next()) {
        Item item;
        item.id = query.value(0).toLongLong();
        item.path = query.value(1).toString();
        // An unknown source name (a newer program's) still delivers the reading.
        item.source = ArchiveEntry::sourceFromName(query.value(2).toString()).value_or(ArchiveEntry::Source::Import);
        item.station = query.value(3).toString();
        item.savedAt = QDateTime::fromMSecsSinceEpoch(query.value(4).toLongLong());
        item.kvl = query.value(5).toByteArray();
        items.append(item);
    }
    return items;
}

int ArchiveSpool::count()
{
    if (!open())
        return -1;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM spool")) || !query.next()) {
        fail(query.lastError().text());
        return -1;
    }
    return query.value(0).toInt();
}
