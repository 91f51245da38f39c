#include "report/SnapshotReport.h"

#include "core/SettingsSource.h"
#include "data/TabletDevice_Data.h"
#include "format/MyStream.h"
#include "report/MissionReport.h"

SnapshotReport::SnapshotReport(const TabletDevice_Data& snapshot, int language, bool colour)
    : m_snapshot(snapshot)
    , m_language(language)
    , m_colour(colour)
{ }

void SnapshotReport::buildPages()
{
    MyPdf::MissionReport(*this, m_snapshot, m_snapshot.saveTime(), m_language, m_colour).draw();
}

QString savePdf(TabletDevice_Data& snapshot, const QString& fileName)
{
    const DisplayChoices stored = SettingsSource::current().displayChoices();
    return savePdf(snapshot, fileName, stored.pdfLanguage, stored.pdfColour);
}

QString savePdf(TabletDevice_Data& snapshot, const QString& fileName, int language, bool colour, QString* reason)
{
    snapshot.setSaveTime(QDateTime::currentDateTime());
    MyStream stream;
    const auto failed = [&] {
        if (reason)
            *reason = stream.errorString();
        return QStringLiteral("Ошибка при записи файла");
    };
    if (!stream.open(fileName))
        return failed();
    SnapshotReport document(snapshot, language, colour);
    // An incomplete report is discarded with the stream, so it never replaces the target.
    if (!document.write(stream, 10240))
        return failed();
    return stream.close() ? QString() : failed();
}
