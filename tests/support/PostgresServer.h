#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

/// A PostgreSQL server of Debian's package for one test: its own cluster in a temporary folder,
/// reached through a Unix socket there only (no TCP port), superuser "postgres" trusted on the
/// socket. As root the server runs as the "postgres" account in a folder it owns. Stopped and
/// removed when the fixture goes.
class PostgresServer
{
public:
    ~PostgresServer() { stop(); }

    /// The server writes through to disk as a real one does (tests leave it off for speed).
    bool syncToDisk = false;

    /// /usr/lib/postgresql/<newest>/bin, empty when the package is not installed.
    static QString binFolder()
    {
        const QDir root(QStringLiteral("/usr/lib/postgresql"));
        const QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
            const QString bin = root.filePath(*it + QStringLiteral("/bin"));
            if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable()
                && QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
                return bin;
        }
        return QString();
    }

    /// Makes the cluster on first use and starts the server; false with `why`.
    bool start(QString* why)
    {
        if (m_bin.isEmpty())
            m_bin = binFolder();
        if (m_bin.isEmpty())
            return tell(why, QStringLiteral("PostgreSQL's binaries are not installed"));
        if (!m_folder.isValid())
            return tell(why, QStringLiteral("no temporary folder"));
        if (::geteuid() == 0 && !m_owned) {
            const passwd* account = ::getpwnam("postgres");
            if (!account
                || ::chown(QFile::encodeName(m_folder.path()).constData(), account->pw_uid, account->pw_gid) != 0)
                return tell(why, QStringLiteral("no postgres account to run the server as"));
            m_owned = true;
        }
        if (!QFileInfo::exists(dataFolder())
            && !run(QStringLiteral("initdb"),
                    {QStringLiteral("-D"), dataFolder(), QStringLiteral("-U"), QStringLiteral("postgres"),
                     QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                     QStringLiteral("--no-sync")},
                    why))
            return false;
        const QString options
            = QStringLiteral("-c listen_addresses='' -c fsync=%1 -k ").arg(syncToDisk ? "on" : "off") + socketFolder();
        if (!run(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), dataFolder(), QStringLiteral("-o"), options, QStringLiteral("-l"),
                  m_folder.filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("start")},
                 why))
            return false;
        m_running = true;
        return true;
    }

    /// Fast shutdown: sessions are cut, as when a server goes away.
    bool stop(QString* why = nullptr)
    {
        if (!m_running)
            return true;
        m_running = !run(QStringLiteral("pg_ctl"),
                         {QStringLiteral("-D"), dataFolder(), QStringLiteral("-m"), QStringLiteral("fast"),
                          QStringLiteral("-w"), QStringLiteral("stop")},
                         why);
        return !m_running;
    }

    bool createDatabase(const QString& name, QString* why)
    {
        return run(QStringLiteral("createdb"),
                   {QStringLiteral("-h"), socketFolder(), QStringLiteral("-U"), QStringLiteral("postgres"), name}, why);
    }

    /// The folder to give libpq as host.
    QString socketFolder() const { return m_folder.path(); }
    static QString user() { return QStringLiteral("postgres"); }

private:
    QString dataFolder() const { return m_folder.filePath(QStringLiteral("data")); }

    static bool tell(QString* why, const QString& text)
    {
        if (why)
            *why = text;
        return false;
    }

    bool run(const QString& program, QStringList arguments, QString* why) const
    {
        QString path = m_bin + QLatin1Char('/') + program;
        if (m_owned) {
            arguments.prepend(path);
            arguments = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + arguments;
            path = QStringLiteral("runuser");
        }
        Command process;
        process.setWorkingDirectory(m_folder.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(path, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return tell(why, program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()));
        return true;
    }

    // The server outlives the command that starts it: it must not keep the descriptors the test
    // inherited (a lock held by whoever runs the tests, among them).
    class Command : public QProcess
    {
    protected:
        void setupChildProcess() override
        {
            for (int fd = 3, last = int(::sysconf(_SC_OPEN_MAX)); fd < last && fd < 65536; ++fd)
                ::close(fd);
        }
    };

    QTemporaryDir m_folder;
    QString m_bin;
    bool m_owned = false;
    bool m_running = false;
};
