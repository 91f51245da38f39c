#pragma once

#include "onewire/OneWireSession.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

class TabletDevice;

/// One subcommand of kvltool: parses its own arguments and writes results to `out`, progress
/// and errors to `err`.
class ToolCommand
{
public:
    enum ExitStatus { Success = 0, Failure = 1, BadArguments = 2 };

    ToolCommand(QTextStream& out, QTextStream& err)
        : m_out(out)
        , m_err(err)
    { }
    virtual ~ToolCommand() = default;

    /// Runs with the arguments that follow the subcommand's name; returns the exit status.
    virtual int run(const QStringList& arguments) = 0;

    /// Writes a message about bad arguments to `err` and returns BadArguments.
    static int reportBadArguments(QTextStream& err, const QString& message);

protected:
    /// Parses `arguments` for `command`; on an error writes it and returns false.
    bool parse(QCommandLineParser& parser, const QString& command, const QStringList& arguments);
    int badArguments(const QString& message) { return reportBadArguments(m_err, message); }
    /// Chooses the port given by `port`, or the configured one; the error text, empty when done.
    QString choosePort(const QCommandLineParser& parser, const QCommandLineOption& port);
    /// The adapters of the port given with --port; without it, none: the session then opens the
    /// configured port, the automatic choice included.
    OneWireSession::AdapterSource adapterSource() const;
    /// Polls `session`; false (told on `err`) without an adapter or without loggers.
    bool openLine(OneWireSession& session);
    /// Why the last line call for `device` failed ("adapter timeout", "no presence"); empty when
    /// the line worked and the logger's answers themselves did not check out.
    static QString lineFault(const TabletDevice& device);

    QTextStream& m_out;
    QTextStream& m_err;
    /// The port the line is opened on, as given or configured.
    QString m_port;
    bool m_portGiven = false;
};
