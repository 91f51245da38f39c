/*
 * Chooses the port text the driver opens: KVMORVANE_PORT, then the stored setting, otherwise a
 * probe of attached ports through OneWirePort, then KVMORVANE_FALLBACK_PORT. Probe results live in
 * one static instance, so ports that stayed silent are not reopened on later calls.
 */
#include "onewire/PortChoice.h"

#include "core/SettingsSource.h"
#include "onewire/OneWirePort.h"

#include <algorithm>

const QString PortChoice::automatic = QStringLiteral("auto");

namespace {

PortChoice& memory()
{
    static PortChoice instance;
    return instance;
}

} // namespace

QString PortChoice::configured()
{
    const QString fromEnvironment = OneWirePort::configuredText();
    // KVMORVANE_PORT wins over the stored setting; when both are empty the result is automatic.
    const QString chosen
        = fromEnvironment.isEmpty() ? SettingsSource::current().adapterPort().trimmed() : fromEnvironment;
    return chosen.isEmpty() ? automatic : chosen;
}

QString PortChoice::resolve()
{
    const QString chosen = configured();
    if (chosen != automatic)
        return chosen;
    const QString found = memory().probeAttached();
    return found.isEmpty() ? qEnvironmentVariable("KVMORVANE_FALLBACK_PORT").trimmed() : found;
}

void PortChoice::forgetProbes()
{
    memory().m_silent.clear();
    memory().m_answered.clear();
}

QString PortChoice::probeAttached()
{
    QStringList candidates = OneWirePort::attached();
    // Ports starting with "usb" go first; stable_partition keeps the attach order within each
    // group.
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const QString& port) { return port.startsWith(QLatin1String("usb")); });
    // A port that went away is probed again when it comes back.
    const QSet<QString> present(candidates.begin(), candidates.end());
    // Dropping unplugged ports lets them be probed again when they return.
    m_silent.intersect(present);
    m_answered.intersect(present);

    for (const QString& port : candidates) {
        if (m_silent.contains(port))
            continue;
        // One probed before and never opened since is probed afresh, not handed out stale.
        OneWirePort::hold(port, nullptr);
        bool busy = false;
        QString error;
        std::shared_ptr<OneWireAdapter> adapter = OneWirePort::open(port, &error, &busy);
        if (adapter) {
            m_answered.insert(port);
            // The opened adapter is held so the next open of this port reuses it instead of
            // opening the port again.
            OneWirePort::hold(port, std::move(adapter));
            return port;
        }
        m_answered.remove(port);
        // A port that another program holds is not marked silent, so a later call tries it again.
        if (!busy)
            m_silent.insert(port);
    }
    return QString();
}
