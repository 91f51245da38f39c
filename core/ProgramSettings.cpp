#include "core/ProgramSettings.h"

#include "core/Settings.h"

#include <QSettings>

namespace {
const QString backupKey = QStringLiteral("Mission/backupBeforeStart");
const QString adapterPortKey = QStringLiteral("Adapter/port");
} // namespace

ProgramSettings::ProgramSettings(const QString& folder)
    : m_filePath(folder + QStringLiteral("/KVMorvane.ini"))
{ }

ProgramSettings::ProgramSettings()
    : ProgramSettings(Settings::homeFolder())
{ }

bool ProgramSettings::backupBeforeStart() const
{
    // Only a clear "off" switches the backup off: an empty or unreadable value keeps it on.
    const QString value = QSettings(m_filePath, QSettings::IniFormat).value(backupKey).toString().trimmed().toLower();
    return value != QLatin1String("false") && value != QLatin1String("0");
}

void ProgramSettings::setBackupBeforeStart(bool enabled)
{
    QSettings(m_filePath, QSettings::IniFormat).setValue(backupKey, enabled);
}

QString ProgramSettings::adapterPort() const
{
    return QSettings(m_filePath, QSettings::IniFormat).value(adapterPortKey).toString();
}

void ProgramSettings::setAdapterPort(const QString& port)
{
    QSettings(m_filePath, QSettings::IniFormat).setValue(adapterPortKey, port);
}
