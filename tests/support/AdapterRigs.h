#pragma once

#include "serial/Ds2480bAdapter.h"
#include "sim/Ds2490Emulator.h"
#include "sim/SimLine.h"
#include "tests/support/EmulatorChannel.h"
#include "usb/Ds2490Adapter.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>

/// One backend under test on a fresh simulated bus: the adapter the driver layer talks to and a
/// way to unplug it. Every backend with an emulator has a rig, so the same tests run on all.
struct AdapterRig
{
    std::shared_ptr<SimBus> bus;
    std::shared_ptr<OneWireAdapter> adapter;
    std::function<void()> unplug;
    /// Protocol mistakes the adapter's emulator recorded (none for the simulated adapter).
    std::function<QStringList()> violations = [] { return QStringList(); };
};

namespace AdapterRigs {

inline QDateTime start()
{
    return QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
}

inline AdapterRig simulated(std::shared_ptr<SimBus> bus)
{
    AdapterRig rig;
    rig.bus = bus;
    auto line = std::make_shared<SimLine>(bus);
    rig.adapter = line;
    rig.unplug = [line] { line->setConnected(false); };
    return rig;
}

inline AdapterRig ds2480b(std::shared_ptr<SimBus> bus)
{
    AdapterRig rig;
    rig.bus = bus;
    auto channel = std::make_unique<EmulatorChannel>(bus);
    EmulatorChannel* raw = channel.get();
    auto adapter = std::make_shared<Ds2480bAdapter>(std::move(channel), QStringLiteral("emulator"));
    adapter->detect();
    rig.adapter = adapter;
    rig.unplug = [raw] { raw->unplug(); };
    rig.violations = [raw] { return raw->emulator().violations(); };
    return rig;
}

inline AdapterRig ds2490(std::shared_ptr<SimBus> bus)
{
    AdapterRig rig;
    rig.bus = bus;
    auto emulator = std::make_unique<Ds2490Emulator>(bus);
    Ds2490Emulator* raw = emulator.get();
    auto adapter = std::make_shared<Ds2490Adapter>(std::move(emulator), QStringLiteral("emulator"));
    adapter->setup();
    rig.adapter = adapter;
    rig.unplug = [raw] { raw->unplug(); };
    rig.violations = [raw] { return raw->violations(); };
    return rig;
}

/// The backends by name, for data-driven tests.
inline QStringList names()
{
    return {QStringLiteral("simulated adapter"), QStringLiteral("DS2480B emulator"), QStringLiteral("DS2490 emulator")};
}

inline AdapterRig make(const QString& name, std::shared_ptr<SimBus> bus = std::make_shared<SimBus>(start()))
{
    if (name == names().at(0))
        return simulated(std::move(bus));
    return name == names().at(1) ? ds2480b(std::move(bus)) : ds2490(std::move(bus));
}

} // namespace AdapterRigs
