#include "mission/KvlSaver.h"

#include "archive/Archiver.h"
#include "data/TabletDevice_Data.h"

#include <QDir>

namespace {

// The archive keeps where a file is, wherever the command that wrote it ran.
QString absolute(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

} // namespace

KvlSaver::KvlSaver(ArchiveEntry::Source source)
    : m_source(source)
{ }

KvlSaver::~KvlSaver() = default;
KvlSaver::KvlSaver(KvlSaver&&) noexcept = default;
KvlSaver& KvlSaver::operator=(KvlSaver&&) noexcept = default;

Archiver& KvlSaver::archiver()
{
    // Made on first use: the settings are read when a file is saved, not when a command starts.
    if (!m_archiver)
        m_archiver = std::make_unique<Archiver>();
    return *m_archiver;
}

QString KvlSaver::save(const TabletDevice_Data& snapshot, const QString& path)
{
    const QString error = write(snapshot, path);
    if (error.isEmpty())
        archive(path);
    return error;
}

QString KvlSaver::write(const TabletDevice_Data& snapshot, const QString& path)
{
    archiver().expect(absolute(path), m_source);
    return snapshot.saveKvl(path);
}

void KvlSaver::archive(const QString& path)
{
    m_trouble.clear();
    if (!archiver().archiveFile(absolute(path), m_source, &m_trouble))
        return;
    sendSpooled(archiver());
}

void KvlSaver::sendSpooled(Archiver& archiver)
{
    if (archiver.status().state == Archiver::State::Spooled)
        archiver.sync();
}
