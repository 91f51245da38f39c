/*
 * Keeps one process-wide table of named backends and of adapters bound to port texts. open looks
 * first at adapters installed by hand, then at one a probe left through hold, and only then asks
 * the backend named before the colon, wrapping its adapter for recording when asked. Open failures
 * are kept by port text, so openError can report them and a repeated fault is warned about once.
 */
#include "onewire/OneWirePort.h"

#include "line/RecordingAdapter.h"
#include "onewire/OneWireLog.h"

#include <QDebug>
#include <QMap>

namespace {

struct PortTable
{
    QMap<QString, OneWireBackend> backends;
    /// Adapters put behind a port text by hand.
    QMap<QString, std::shared_ptr<OneWireAdapter>> installed;
    /// Adapters opened by a probe, handed out once.
    QMap<QString, std::shared_ptr<OneWireAdapter>> held;
    /// Why each port that failed to open did so, by port text.
    QMap<QString, QString> openErrors;
};

PortTable& table()
{
    // A function-local static, built on first use.
    static PortTable instance;
    return instance;
}

const OneWireBackend* backendOf(const QString& portText, QString* argument)
{
    // For "x:y" the backend is "x" and the argument "y"; only the first colon splits, so "x:y:z"
    // gives the argument "y:z", and with no colon the argument is empty.
    const int colon = portText.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? portText : portText.left(colon);
    const auto found = table().backends.constFind(name);
    if (found == table().backends.constEnd())
        return nullptr;
    if (argument)
        *argument = colon < 0 ? QString() : portText.mid(colon + 1);
    return &found.value();
}

} // namespace

void OneWirePort::addBackend(const OneWireBackend& backend)
{
    table().backends.insert(backend.name, backend);
}

QString OneWirePort::configuredText()
{
    return qEnvironmentVariable("KVMORVANE_PORT").trimmed();
}

bool OneWirePort::isSupported(const QString& portText)
{
    // True when a backend of that name is registered, without trying to open the port.
    return table().installed.contains(portText) || backendOf(portText, nullptr);
}

std::shared_ptr<OneWireAdapter> OneWirePort::open(const QString& portText, QString* error, bool* busy)
{
    const auto installed = table().installed.constFind(portText);
    // An installed adapter stays in the table and is returned on every open, unlike a held one.
    if (installed != table().installed.constEnd())
        return installed.value();
    // take removes the held adapter, so the next open of this port goes to the backend.
    if (std::shared_ptr<OneWireAdapter> held = table().held.take(portText))
        return held;

    QString argument;
    QString reason;
    std::shared_ptr<OneWireAdapter> adapter;
    if (const OneWireBackend* backend = backendOf(portText, &argument))
        adapter = RecordingAdapter::wrapIfAsked(backend->open(argument, &reason, busy));
    else
        reason
            = QStringLiteral("unknown port kind (known: %1)").arg(table().backends.keys().join(QStringLiteral(", ")));
    if (!adapter) {
        // Polled every few seconds: the same fault is told once.
        if (table().openErrors.value(portText) != reason)
            qCWarning(kvOneWire).noquote() << "Warning: OneWirePort::open:" << portText << "-" << reason;
        // A successful open removes the stored reason, so a later failure with the same reason is
        // warned about again.
        table().openErrors.insert(portText, reason);
        if (error)
            *error = reason;
    } else {
        table().openErrors.remove(portText);
    }
    return adapter;
}

QString OneWirePort::openError(const QString& portText)
{
    return table().openErrors.value(portText);
}

QStringList OneWirePort::attached()
{
    QStringList ports;
    for (const OneWireBackend& backend : table().backends)
        if (backend.list)
            ports += backend.list();
    return ports;
}

QStringList OneWirePort::offered()
{
    QStringList ports;
    for (const OneWireBackend& backend : table().backends)
        if (backend.offer)
            ports += backend.offer();
    return ports;
}

void OneWirePort::hold(const QString& portText, std::shared_ptr<OneWireAdapter> adapter)
{
    // A null adapter drops whatever was held for the port.
    if (adapter)
        table().held.insert(portText, std::move(adapter));
    else
        table().held.remove(portText);
}

void OneWirePort::install(const QString& portText, std::shared_ptr<OneWireAdapter> adapter)
{
    if (adapter)
        table().installed.insert(portText, std::move(adapter));
    else
        table().installed.remove(portText);
}
