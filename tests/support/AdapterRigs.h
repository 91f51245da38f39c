#pragma once

#include "serial/Ds2480bAdapter.h"
#include "sim/Ds2490Emulator.h"
#include "sim/SimLine.h"
#include "tests/support/EmulatorChannel.h"
#include "tests/support/ServedEmulator.h"
#include "usb/Ds2490Adapter.h"
#include "usb/SocketTransport.h"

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

/// `revision`: the chip revision the emulator's reset answers report.
inline AdapterRig ds2480b(std::shared_ptr<SimBus> bus, int revision = 3)
{
    AdapterRig rig;
    rig.bus = bus;
    auto channel = std::make_unique<EmulatorChannel>(bus);
    EmulatorChannel* raw = channel.get();
    raw->emulator().setRevision(revision);
    auto adapter = std::make_shared<Ds2480bAdapter>(std::move(channel), QStringLiteral("emulator"));
    adapter->detect();
    rig.adapter = adapter;
    rig.unplug = [raw] { raw->unplug(); };
    rig.violations = [raw] { return raw->emulator().violations(); };
    return rig;
}

inline AdapterRig ds2490(std::shared_ptr<SimBus> bus, unsigned modes = Ds2490Emulator::Prompt)
{
    AdapterRig rig;
    rig.bus = bus;
    auto emulator = std::make_unique<Ds2490Emulator>(bus, modes);
    Ds2490Emulator* raw = emulator.get();
    auto adapter = std::make_shared<Ds2490Adapter>(std::move(emulator), QStringLiteral("emulator"));
    adapter->setup();
    rig.adapter = adapter;
    rig.unplug = [raw] { raw->unplug(); };
    rig.violations = [raw] { return raw->violations(); };
    return rig;
}

/// The DS2490 backend over a socket to the emulator, served by a thread; unplugging closes it.
inline AdapterRig ds2490OverSocket(std::shared_ptr<SimBus> bus)
{
    AdapterRig rig;
    rig.bus = bus;
    auto served = std::make_shared<ServedEmulator>(bus);
    QString error;
    std::unique_ptr<SocketTransport> transport = SocketTransport::open(served->path, &error);
    if (!transport)
        qFatal("DS2490 socket rig: %s", qPrintable(error));
    auto adapter = std::make_shared<Ds2490Adapter>(std::move(transport), served->path);
    adapter->setup();
    rig.adapter = adapter;
    rig.unplug = [served] { served->shutDown(); };
    rig.violations = [served] { return served->emulator.violations(); };
    return rig;
}

/// The DS2490 emulator's modes the suite runs besides the default, by row name.
inline QList<QPair<QString, unsigned>> ds2490Modes()
{
    return {{QStringLiteral("DS2490 emulator, line time runs"), Ds2490Emulator::LineTimeRuns},
            {QStringLiteral("DS2490 emulator, late reset result"), Ds2490Emulator::LateResetResult},
            {QStringLiteral("DS2490 emulator, enable flags as written"), Ds2490Emulator::EnableFlagsAsWritten},
            {QStringLiteral("DS2490 emulator, every mode"),
             Ds2490Emulator::LineTimeRuns | Ds2490Emulator::LateResetResult | Ds2490Emulator::EnableFlagsAsWritten}};
}

/// Chip revisions of DS2480B emulators the suite runs besides the DS2480B's own 3: an older
/// DS2480, and what chips that emulate one report.
inline QList<int> ds2480bRevisions()
{
    return {2, 7};
}

inline QString ds2480bRevisionName(int revision)
{
    return QStringLiteral("DS2480B emulator, revision %1").arg(revision);
}

/// The backends by name, for data-driven tests.
inline QStringList names()
{
    QStringList all{QStringLiteral("simulated adapter"), QStringLiteral("DS2480B emulator"),
                    QStringLiteral("DS2490 emulator"), QStringLiteral("DS2490 over a socket")};
    for (int revision : ds2480bRevisions())
        all << ds2480bRevisionName(revision);
    for (const auto& mode : ds2490Modes())
        all << mode.first;
    return all;
}

inline AdapterRig make(const QString& name, std::shared_ptr<SimBus> bus = std::make_shared<SimBus>(start()))
{
    if (name == names().at(0))
        return simulated(std::move(bus));
    if (name == names().at(1))
        return ds2480b(std::move(bus));
    if (name == names().at(3))
        return ds2490OverSocket(std::move(bus));
    for (int revision : ds2480bRevisions())
        if (name == ds2480bRevisionName(revision))
            return ds2480b(std::move(bus), revision);
    for (const auto& mode : ds2490Modes())
        if (name == mode.first)
            return ds2490(std::move(bus), mode.second);
    return ds2490(std::move(bus));
}

} // namespace AdapterRigs
