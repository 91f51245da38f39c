#pragma once

#include <QString>

/// Where the archive of readings lives: group [archive] of KVMorvane.ini. The password of a
/// PostgreSQL server is never kept here: libpq reads ~/.pgpass or PGPASSWORD itself.
struct ArchiveSettings
{
    enum class Engine {
        Off,
        Sqlite,
        Postgresql,
    };

    /// The engine named by `engine` ("sqlite", the default, "postgresql" or "off").
    Engine configured = Engine::Sqlite;
    /// The menu's switch ("enabled", default on); off keeps `configured` for when it is on again.
    bool enabled = true;
    /// The SQLite file ("path"; default ~/KVMorvane/archive.sqlite).
    QString path;
    /// PostgreSQL as libpq names its parameters; `host` is a name, an address or a socket folder.
    QString host;
    int port = 5432;
    QString dbname;
    QString user;
    /// As stored, else verify-full for a host name or address and libpq's own default for a
    /// socket folder (a path starting with "/") or no host.
    QString sslmode;

    /// Off when switched off or configured so.
    Engine engine() const { return enabled ? configured : Engine::Off; }

    /// From `iniPath` (KVMorvane.ini beside Settings.bin when empty); unknown engines read as off.
    static ArchiveSettings load(const QString& iniPath = QString());
    /// Writes the menu's switch only.
    static void setEnabled(bool enabled, const QString& iniPath = QString());

    static QString engineName(Engine engine);
    /// The text of the archive's place without secrets, for the window and kvltool.
    QString describe() const;
};
