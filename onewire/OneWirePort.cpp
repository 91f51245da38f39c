#include "onewire/OneWirePort.h"

#include "onewire/OneWireLog.h"
#include "sim/SimScenario.h"

#include <QMap>

namespace {

const QString simPort = QStringLiteral("sim");
const QString simFilePrefix = QStringLiteral("sim:");

/// Adapters opened so far, by port text.
QMap<QString, std::shared_ptr<OneWireAdapter>>& openPorts()
{
    static QMap<QString, std::shared_ptr<OneWireAdapter>> ports;
    return ports;
}

/// Why each port that failed to open did so, by port text.
QMap<QString, QString>& openErrors()
{
    static QMap<QString, QString> errors;
    return errors;
}

} // namespace

QString OneWirePort::configuredText()
{
    return qEnvironmentVariable("KVMORVANE_PORT").trimmed();
}

bool OneWirePort::isSupported(const QString& portText)
{
    return openPorts().contains(portText) || portText == simPort
           || (portText.startsWith(simFilePrefix) && portText.size() > simFilePrefix.size());
}

std::shared_ptr<OneWireAdapter> OneWirePort::open(const QString& portText)
{
    const auto opened = openPorts().constFind(portText);
    if (opened != openPorts().constEnd())
        return opened.value();
    if (!isSupported(portText))
        return nullptr;

    const QString file = portText == simPort ? SimScenario::builtInFile() : portText.mid(simFilePrefix.size());
    QString error;
    std::shared_ptr<OneWireAdapter> line = SimScenario::loadLine(file, &error);
    if (!line) {
        qCWarning(kvOneWire).noquote() << "Warning: OneWirePort::open:" << portText << "-" << error;
        openErrors().insert(portText, error);
        return nullptr;
    }
    openErrors().remove(portText);
    openPorts().insert(portText, line);
    return line;
}

QString OneWirePort::openError(const QString& portText)
{
    return openErrors().value(portText);
}

void OneWirePort::install(const QString& portText, std::shared_ptr<OneWireAdapter> adapter)
{
    if (adapter)
        openPorts().insert(portText, std::move(adapter));
    else
        openPorts().remove(portText);
}
