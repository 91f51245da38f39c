#include "views/ArchiveBrowser.h"

#include "data/KvlFile.h"
#include "data/TabletDevice_Data.h"

ArchiveBrowser::ArchiveBrowser()
    : m_settings(ArchiveSettings::load())
    , m_archiver(new Archiver)
{ }

ArchiveBrowser::~ArchiveBrowser() = default;

void ArchiveBrowser::setEnabled(bool enabled)
{
    ArchiveSettings::setEnabled(enabled);
    m_settings = ArchiveSettings::load();
    m_archiver.reset(new Archiver);
}

QString ArchiveBrowser::stateText()
{
    return m_archiver->status().text();
}

ReadingArchive* ArchiveBrowser::archive(QString* reason)
{
    ReadingArchive* reached = m_archiver->archive();
    if (!reached && reason) {
        const Archiver::Status status = m_archiver->status();
        *reason = status.reason.isEmpty() ? status.text() : status.reason;
    }
    return reached;
}

std::optional<QVector<ArchiveRecord>> ArchiveBrowser::find(const ArchiveQuery& query, QString* error)
{
    ReadingArchive* reached = archive(error);
    if (!reached)
        return std::nullopt;
    std::optional<QVector<ArchiveRecord>> found = reached->find(query);
    if (!found && error)
        *error = reached->error();
    return found;
}

std::unique_ptr<TabletDevice_Data> ArchiveBrowser::open(qint64 id, QString* reason)
{
    ReadingArchive* reached = archive(reason);
    if (!reached)
        return nullptr;
    const std::optional<QByteArray> kvl = reached->kvlBytes(id);
    if (!kvl) {
        if (reason)
            *reason = reached->error();
        return nullptr;
    }
    // The stored bytes pass the same checks as a file opened from disk.
    RomCode rom;
    QByteArray image;
    if (!decodeKvl(*kvl, &rom, &image, reason))
        return nullptr;
    return std::unique_ptr<TabletDevice_Data>(snapshotOfImage(rom, image, reason));
}

bool ArchiveBrowser::remove(qint64 id, QString* reason)
{
    ReadingArchive* reached = archive(reason);
    if (!reached)
        return false;
    if (reached->remove(id))
        return true;
    if (reason)
        *reason = reached->error();
    return false;
}
