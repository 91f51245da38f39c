#include "kvltool/ToolCommand.h"

#include "line/OneWireAdapter.h"
#include "onewire/OneWirePort.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"

bool ToolCommand::parse(QCommandLineParser& parser, const QString& command, const QStringList& arguments)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(QStringList{QStringLiteral("kvltool ") + command} + arguments)) {
        badArguments(parser.errorText());
        return false;
    }
    return true;
}

int ToolCommand::reportBadArguments(QTextStream& err, const QString& message)
{
    err << "kvltool: " << message << "\n"
        << "Try 'kvltool --help'.\n";
    err.flush();
    return BadArguments;
}

QString ToolCommand::choosePort(const QCommandLineParser& parser, const QCommandLineOption& port)
{
    m_portGiven = parser.isSet(port);
    m_port = m_portGiven ? parser.value(port) : OneWirePort::configuredText();
    if (m_portGiven && !OneWirePort::isSupported(m_port))
        return QStringLiteral("unknown port '%1'").arg(m_port);
    if (m_port.isEmpty())
        return QStringLiteral("no port: give --port (for example --port sim) or set KVMORVANE_PORT");
    return QString();
}

OneWireSession::AdapterSource ToolCommand::adapterSource() const
{
    if (!m_portGiven)
        return {};
    return [port = m_port] { return OneWirePort::open(port); };
}

bool ToolCommand::openLine(OneWireSession& session)
{
    session.poll();
    if (session.adapterState() != OneWireSession::AdapterState::AdapterFound) {
        // A port that failed to open says why, e.g. a scenario file's error.
        const QString reason = OneWirePort::openError(m_port);
        if (reason.isEmpty())
            m_err << "kvltool: no 1-Wire adapter on port " << m_port << '\n';
        else
            m_err << "kvltool: " << reason << '\n';
    } else if (session.deviceCount() == 0) {
        m_err << "kvltool: no loggers on the line\n";
    } else {
        return true;
    }
    m_err.flush();
    return false;
}

QString ToolCommand::lineFault(const TabletDevice& device)
{
    const QString status = device.lineStatusText();
    return status == OneWireAdapter::statusText(OneWireAdapter::Status::Ok) ? QString() : status;
}
