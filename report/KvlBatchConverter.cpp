#include "report/KvlBatchConverter.h"

#include "core/FileNames.h"
#include "data/KvlFile.h"
#include "data/TabletDevice_Data.h"
#include "report/SnapshotReport.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

KvlBatchConverter::KvlBatchConverter(const Options& options, ConflictQuestion question, RowSink sink)
    : m_options(options)
    , m_question(std::move(question))
    , m_sink(std::move(sink))
{ }

bool KvlBatchConverter::convertFile(const QString& path)
{
    return convert(path, parentDirectory(path), true);
}

bool KvlBatchConverter::convertFolder(const QString& folder)
{
    const QStringList files = filesInFolder(folder);
    for (int i = 0; i < files.size(); ++i) {
        m_stopping = m_progress && !m_progress(i, files.size());
        if (!convert(files.at(i), folder, false) || m_stopping)
            return false;
    }
    if (m_progress)
        m_progress(files.size(), files.size());
    return true;
}

bool KvlBatchConverter::convert(const QString& path, const QString& inputFolder, bool reportUnrecognised)
{
    Row row;
    // Both absolute, so that a folder given relative to the working folder names its files alone.
    row.file = relativePath(QFileInfo(inputFolder).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    const std::unique_ptr<TabletDevice_Data> snapshot(loadKvl(path));
    if (!snapshot) {
        if (reportUnrecognised)
            m_sink({row.file, unrecognisedText(), true});
        return true;
    }

    QString base = row.file;
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base.truncate(dot);
    const QDir out(m_options.outputFolder);

    bool completed = true;
    if (m_options.toPdf) {
        completed = writeFormat(QStringLiteral("PDF"), out.filePath(base + QStringLiteral(".pdf")), row.result,
                                row.failed, [&](const QString& target) {
                                    return savePdf(*snapshot, target, m_options.pdfLanguage, m_options.pdfColour);
                                });
    }
    if (completed && m_options.toCsv) {
        completed = writeFormat(QStringLiteral("CSV"), out.filePath(base + QStringLiteral(".csv")), row.result,
                                row.failed, [&](const QString& target) { return snapshot->saveCsv(target); });
    }
    m_sink(row);
    return completed;
}

bool KvlBatchConverter::writeFormat(const QString& name, const QString& target, QString& result, bool& failed,
                                    const std::function<QString(const QString&)>& save)
{
    if (!result.isEmpty())
        result += QLatin1Char(' ');
    result += name;

    const bool exists = QFileInfo::exists(target);
    const Conflict choice = m_stopping ? Conflict::Abort : exists ? m_question(target) : Conflict::Replace;
    if (choice == Conflict::Abort) {
        result += QStringLiteral("(прервано)");
        return false;
    }
    if (choice == Conflict::Skip) {
        result += QStringLiteral("(пропуск)");
        return true;
    }
    if (!save(target).isEmpty()) {
        result += QStringLiteral("(ошибка)");
        failed = true;
    } else if (exists) {
        result += QStringLiteral("(замена)");
    }
    return true;
}
