#include "archive/Archiver.h"

#include "archive/ArchiveSpool.h"
#include "archive/ReadingArchive.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(archiveLog, "kv.archive")

constexpr int syncBatch = 100;

} // namespace

QString Archiver::Status::text() const
{
    switch (state) {
    case State::Off:
        return QStringLiteral("Архив отключён");
    case State::Ok:
        return QStringLiteral("Архив: в порядке");
    case State::Spooled:
        return QStringLiteral("Архив: ждут отправки %1").arg(spooled);
    case State::Failing:
        break;
    }
    return spooled > 0 ? QStringLiteral("Архив недоступен (ждут отправки %1): %2").arg(spooled).arg(reason)
                       : QStringLiteral("Архив недоступен: %1").arg(reason);
}

Archiver::Archiver()
    : Archiver(ArchiveSettings::load(), ArchiveSpool::defaultPath())
{ }

Archiver::Archiver(const ArchiveSettings& settings, const QString& spoolPath)
    : m_settings(settings)
    , m_spool(std::make_unique<ArchiveSpool>(spoolPath))
    , m_archive(std::make_unique<ReadingArchive>(settings))
{ }

Archiver::~Archiver() = default;

bool Archiver::openSpool()
{
    if (m_spool->open())
        return true;
    qCWarning(archiveLog).noquote() << m_spool->error();
    return false;
}

void Archiver::expect(const QString& path, ArchiveEntry::Source source)
{
    if (m_settings.engine() == ArchiveSettings::Engine::Off || !openSpool())
        return;
    if (!m_spool->add({0, path, source, ArchiveEntry::thisStation(), QDateTime::currentDateTime(), {}}))
        qCWarning(archiveLog).noquote() << m_spool->error();
}

bool Archiver::mayTry() const
{
    return m_lastFailure.isEmpty() || !m_sinceFailure.isValid() || m_sinceFailure.hasExpired(retryDelayMs);
}

bool Archiver::deliver(qint64 spoolId, const ArchiveEntry& entry)
{
    if (!mayTry())
        return false;
    const bool wasOpen = m_archive->isOpen();
    bool stored = m_archive->store(entry).has_value();
    if (!stored && wasOpen) {
        // A connection the server dropped since its last use shows only now: one fresh attempt.
        m_archive->close();
        stored = m_archive->store(entry).has_value();
    }
    if (!stored) {
        m_lastFailure = m_archive->error();
        m_sinceFailure.start();
        // Reconnect on the next attempt: the server may be back by then.
        m_archive->close();
        return false;
    }
    m_lastFailure.clear();
    if (spoolId > 0 && !m_spool->removeItem(spoolId))
        qCWarning(archiveLog).noquote() << m_spool->error();
    return true;
}

bool Archiver::archiveFile(const QString& path, ArchiveEntry::Source source, QString* reason)
{
    if (m_settings.engine() == ArchiveSettings::Engine::Off)
        return true;
    QString why;
    const std::optional<ArchiveEntry> entry = ArchiveEntry::fromFile(path, source, &why);
    if (!entry) {
        if (reason)
            *reason = why;
        return false;
    }
    // The spool first: once it holds the reading, a crash or a failing archive loses nothing.
    std::optional<qint64> spoolId;
    if (openSpool()) {
        spoolId = m_spool->add({0, path, source, entry->station, entry->savedAt, entry->kvl});
        if (spoolId)
            m_spool->removeIntents(path);
    }
    if (deliver(spoolId.value_or(0), *entry))
        return true;
    if (spoolId)
        return true;
    if (reason)
        *reason = m_lastFailure + QStringLiteral("; ") + m_spool->error();
    return false;
}

int Archiver::sync()
{
    if (m_settings.engine() == ArchiveSettings::Engine::Off || !openSpool())
        return 0;
    int delivered = 0;
    // By id upwards, so that an item the spool cannot drop is not met again.
    for (qint64 last = 0;;) {
        const std::optional<QVector<ArchiveSpool::Item>> items = m_spool->items(last, syncBatch);
        if (!items || items->isEmpty())
            return delivered;
        for (const ArchiveSpool::Item& item : *items) {
            last = item.id;
            QString why;
            // An intent without bytes: the save was cut short; the file, if it was written, says
            // what to store.
            std::optional<ArchiveEntry> entry = item.kvl.isEmpty()
                ? ArchiveEntry::fromFile(item.path, item.source, &why)
                : ArchiveEntry::fromKvl(item.kvl, item.path, item.source, item.station, &why);
            if (!entry) {
                if (!item.kvl.isEmpty())
                    qCWarning(archiveLog).noquote() << "dropping a spooled reading of" << item.path << ":" << why;
                m_spool->removeItem(item.id);
                continue;
            }
            entry->station = item.station;
            entry->savedAt = item.savedAt;
            if (!deliver(item.id, *entry))
                return delivered;
            ++delivered;
        }
    }
}

Archiver::Status Archiver::status()
{
    Status status;
    if (m_settings.engine() == ArchiveSettings::Engine::Off)
        return status;
    status.spooled = openSpool() ? std::max(0, m_spool->count()) : 0;
    status.reason = m_lastFailure;
    status.state = !m_lastFailure.isEmpty() ? State::Failing : status.spooled > 0 ? State::Spooled : State::Ok;
    return status;
}

ReadingArchive* Archiver::archive()
{
    if (m_settings.engine() == ArchiveSettings::Engine::Off)
        return nullptr;
    if (!m_archive->isOpen() && !m_archive->open()) {
        m_lastFailure = m_archive->error();
        return nullptr;
    }
    return m_archive.get();
}
