#include "archive/ArchiveSettings.h"

#include "core/ProgramSettings.h"
#include "core/Settings.h"

#include <QSettings>

namespace {

QString iniFile(const QString& iniPath)
{
    return iniPath.isEmpty() ? ProgramSettings().filePath() : iniPath;
}

const QString enabledKey = QStringLiteral("archive/enabled");

} // namespace

ArchiveSettings ArchiveSettings::load(const QString& iniPath)
{
    const QSettings ini(iniFile(iniPath), QSettings::IniFormat);
    ArchiveSettings settings;
    const QString engine = ini.value(QStringLiteral("archive/engine")).toString().trimmed().toLower();
    if (engine.isEmpty() || engine == QLatin1String("sqlite"))
        settings.configured = Engine::Sqlite;
    else if (engine == QLatin1String("postgresql"))
        settings.configured = Engine::Postgresql;
    else
        settings.configured = Engine::Off; // "off" and anything unknown: better no archive than a wrong one
    const QString enabled = ini.value(enabledKey).toString().trimmed().toLower();
    settings.enabled = enabled != QLatin1String("false") && enabled != QLatin1String("0");
    settings.path = ini.value(QStringLiteral("archive/path")).toString();
    if (settings.path.isEmpty())
        settings.path = Settings::homeFolder() + QStringLiteral("/archive.sqlite");
    settings.host = ini.value(QStringLiteral("archive/host")).toString().trimmed();
    bool portOk = false;
    const int port = ini.value(QStringLiteral("archive/port")).toInt(&portOk);
    if (portOk && port > 0 && port < 65536)
        settings.port = port;
    settings.dbname = ini.value(QStringLiteral("archive/dbname")).toString().trimmed();
    settings.user = ini.value(QStringLiteral("archive/user")).toString().trimmed();
    settings.sslmode = ini.value(QStringLiteral("archive/sslmode")).toString().trimmed();
    // A server reached over the network must prove who it is; a local socket needs no TLS.
    if (settings.sslmode.isEmpty() && !settings.host.isEmpty() && !settings.host.startsWith(QLatin1Char('/')))
        settings.sslmode = QStringLiteral("verify-full");
    return settings;
}

void ArchiveSettings::setEnabled(bool enabled, const QString& iniPath)
{
    QSettings(iniFile(iniPath), QSettings::IniFormat).setValue(enabledKey, enabled);
}

QString ArchiveSettings::engineName(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return QStringLiteral("sqlite");
    case Engine::Postgresql:
        return QStringLiteral("postgresql");
    case Engine::Off:
        break;
    }
    return QStringLiteral("off");
}

QString ArchiveSettings::describe() const
{
    switch (engine()) {
    case Engine::Sqlite:
        return QStringLiteral("SQLite %1").arg(path);
    case Engine::Postgresql:
        return QStringLiteral("PostgreSQL %1@%2:%3/%4").arg(user, host).arg(port).arg(dbname);
    case Engine::Off:
        break;
    }
    return QStringLiteral("off");
}
