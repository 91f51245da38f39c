/*
 * Drives the 1-Wire line for the program: poll() takes the line through an Operation, opens a
 * driver session when none is open, searches the line, identifies the adapter, and then has
 * reconcile() bring the device list in line with the ROMs found. The driver handle and
 * TMSessionState are public, so devices can use them for their own traffic. Each poll leaves the
 * adapter state at one of the four AdapterState values, and adapterSerial() and
 * adapterDescription() read it. A cursor over the device list lets callers take devices one at a
 * time with nextDevice().
 */
#include "onewire/OneWireSession.h"

#include "onewire/OneWireLog.h"
#include "onewire/OneWirePort.h"
#include "onewire/PortChoice.h"
#include "onewire/TabletDevice.h"
#include "onewire/TabletDeviceFactory.h"

#include <algorithm>

namespace {
// Family code of the adapter's identification chip, compared with word 0 of each ROM found.
constexpr quint16 adapterFamily = 0x81;
}

OneWireSession::Operation::Operation(OneWireSession* session)
    : m_session(session)
    , m_granted(!session || !session->m_busy)
{
    // A null session is always granted; otherwise the line is granted only when no other Operation
    // holds it.
    if (session && m_granted)
        session->m_busy = true;
    else if (session)
        // The caller tells the user; every command now asks for the line, so this is routine.
        qCDebug(kvOneWire).noquote() << "The line is busy with another operation";
}

OneWireSession::Operation::~Operation()
{
    // Only an Operation that took the line frees it, so a refused one leaves the holder's claim in
    // place.
    if (m_session && m_granted)
        m_session->m_busy = false;
}

OneWireSession::OneWireSession() = default;

OneWireSession::OneWireSession(AdapterSource source)
    : m_source(std::move(source))
{ }

OneWireSession::~OneWireSession()
{
    // Devices are destroyed before the driver session ends.
    clearDevices();
    close();
}

bool OneWireSession::poll()
{
    const Operation operation(this);
    if (!operation.granted())
        return false;
    // A session that was never opened, or was ended by a failed search, is reopened here, so an
    // adapter that comes back is picked up on the next poll.
    if (handle <= 0)
        open();

    std::vector<RomCode> found;
    if (handle <= 0) {
        // With no session the found list stays empty, and reconcile drops every device.
        m_adapterState = AdapterState::NoAdapter;
    } else {
        // A failed search returns at once: the device list is kept and the session has been ended,
        // so the next poll reopens it.
        if (!search(found))
            return false;
        // The identification chip's ROM stays in the list passed to reconcile, where a device is
        // made only for ROMs the factory accepts.
        const auto adapter
            = std::find_if(found.begin(), found.end(), [](const RomCode& rom) { return rom.at(0) == adapterFamily; });
        if (adapter != found.end()) {
            m_adapterRom = *adapter;
        } else if (TMAdapterIdentified(handle) == 1) {
            // An adapter that answered its own detection needs no identification chip.
            m_adapterRom.clear();
        } else {
            // Without a chip or self-identification every device goes, and poll reports a change
            // even when the list was already empty.
            clearDevices();
            m_adapterState = AdapterState::UnknownAdapter;
            return true;
        }
    }
    return reconcile(std::move(found));
}

bool OneWireSession::open()
{
    if (m_source) {
        // The source may give null; TMStartAdapterSession then returns 0 and the check below
        // fails.
        handle = TMStartAdapterSession(m_source());
    } else {
        qint16 portNumber = 0;
        qint16 portType = 0;
        // 0 means no port is chosen, and below 0 means a port kind this build cannot open; both
        // leave handle at 0.
        if (TMReadDefaultPort(&portNumber, &portType) <= 0)
            return false;
        handle = TMExtendedStartSession(portNumber, portType, nullptr);
    }
    if (handle <= 0) {
        qCDebug(kvOneWire).noquote() << "Error setup driver port";
        return false;
    }
    const quint16 setup = quint16(TMSetup(handle));
    if (setup != 1 && setup != 2) {
        // The status is read before TMEndSession, because an ended handle has no session and would
        // read as AdapterGone.
        const QString why = lineStatusText();
        TMEndSession(handle);
        handle = 0;
        qCDebug(kvOneWire).noquote() << "Adapter not found:" << why;
        return false;
    }
    if (TMAutoOverDrive(handle, &state, 1) == 1) {
        qCInfo(kvOneWire).noquote() << "Info: OverDrive on";
    } else {
        // A refused request is followed by an explicit off, so state.overdrive is false rather
        // than left over from an earlier session.
        TMAutoOverDrive(handle, &state, 0);
        qCInfo(kvOneWire).noquote() << "Info: OverDrive off";
    }
    return true;
}

bool OneWireSession::search(std::vector<RomCode>& found)
{
    // Any result below 1 from the first step, whether no device or a driver error, is recorded as
    // LineShort and ends the session.
    if (TMFirst(handle, &state) < 1) {
        const QString why = lineStatusText();
        m_adapterState = AdapterState::LineShort;
        TMEndSession(handle);
        handle = 0;
        qCDebug(kvOneWire).noquote() << "Device not found:" << why;
        return false;
    }
    m_adapterState = AdapterState::AdapterFound;
    RomCode buffer(8, 0);
    // A first ROM that cannot be read still returns true with nothing found, so reconcile removes
    // every device.
    if (TMRom(handle, &state, buffer.data()) <= 0) {
        qCDebug(kvOneWire).noquote() << "Fail on read ROM";
        return true;
    }
    bool haveRom = true;
    for (;;) {
        if (haveRom && Rom::isValid(buffer))
            found.push_back(buffer);
        if (TMNext(handle, &state) < 1)
            break;
        // TMRom copies the current ROM out only when word 0 of the buffer is 0; otherwise it would
        // make the previous ROM current again.
        buffer[0] = 0;
        // A failed read skips only this ROM; the search still goes on.
        haveRom = TMRom(handle, &state, buffer.data()) > 0;
    }
    return true;
}

bool OneWireSession::reconcile(std::vector<RomCode> found)
{
    bool changed = false;
    for (size_t i = 0; i < m_devices.size();) {
        // Each match is erased from found, so afterwards only new ROMs remain in it.
        const auto match = std::find(found.begin(), found.end(), m_devices[i]->rom);
        if (match != found.end()) {
            found.erase(match);
            ++i;
            continue;
        }
        // The logger has left the line.
        if (int(i) <= m_cursor)
            --m_cursor;
        m_devices.erase(m_devices.begin() + std::ptrdiff_t(i));
        changed = true;
    }
    for (const RomCode& rom : found) {
        // New loggers are appended in search order, after those already listed.
        if (TabletDevice* device = TabletDeviceFactory::create(rom, this)) {
            m_devices.emplace_back(device);
            changed = true;
        }
    }
    return changed;
}

QString OneWireSession::adapterSerial() const
{
    if (m_adapterState != AdapterState::AdapterFound)
        return QString();
    // An adapter identified without a chip gives its description instead of a ROM text.
    return m_adapterRom.empty() ? adapterDescription() : Rom::toText(m_adapterRom, true);
}

QString OneWireSession::lineStatusText() const
{
    // For handle 0 the driver finds no session and reports AdapterGone.
    return OneWireAdapter::statusText(TMLastStatus(handle));
}

bool OneWireSession::isAdapterGone() const
{
    // Checking the handle keeps a session that has already ended from being reported as gone.
    return handle > 0 && TMLastStatus(handle) == OneWireAdapter::Status::AdapterGone;
}

QString OneWireSession::adapterDescription() const
{
    if (handle > 0)
        return TMAdapterDescription(handle);
    // Without a session, a chosen port reports its last open error, while the automatic choice
    // explains the offered ports.
    const QString chosen = PortChoice::configured();
    if (chosen != PortChoice::automatic) {
        const QString reason = OneWirePort::openError(chosen);
        return reason.isEmpty() ? QString() : QStringLiteral("Порт %1 не открыт: %2").arg(chosen, reason);
    }
    QStringList offered = OneWirePort::offered();
    // The hint is given only when the automatic choice left no adapter and general-purpose ports
    // are present.
    if (m_adapterState != AdapterState::NoAdapter || offered.isEmpty())
        return QString();
    for (QString& port : offered)
        port = port.section(QLatin1Char(':'), 1);
    // Plain tooltips do not wrap: the lines are broken here.
    return QStringLiteral("Адаптеры на USB-serial микросхемах общего назначения программа\n"
                          "сама не открывает: к ним бывают подключены и другие устройства.\n"
                          "Если адаптер подключён к такому порту, выберите его в меню\n"
                          "«Параметры → Адаптер»: %1")
        .arg(offered.join(QStringLiteral(",\n")));
}

TabletDevice* OneWireSession::device(int index) const
{
    // A negative or out-of-range index gives null.
    return index >= 0 && index < deviceCount() ? m_devices[size_t(index)].get() : nullptr;
}

int OneWireSession::indexOf(const TabletDevice* device) const
{
    if (!device)
        return -1;
    for (int i = 0; i < deviceCount(); ++i)
        if (m_devices[size_t(i)].get() == device)
            return i;
    return -1;
}

int OneWireSession::indexOfRom(const RomCode& rom) const
{
    // Only eight-word ROMs can match; any other size gives -1.
    if (rom.size() != 8)
        return -1;
    for (int i = 0; i < deviceCount(); ++i)
        if (m_devices[size_t(i)]->rom == rom)
            return i;
    return -1;
}

void OneWireSession::selectLast()
{
    // With three devices the cursor becomes 2, so nextDevice returns only devices appended later.
    m_cursor = deviceCount() - 1;
}

TabletDevice* OneWireSession::nextDevice()
{
    // Starting from cursor -1 with three devices, calls return indices 0, 1 and 2, then null.
    if (m_cursor + 1 >= deviceCount())
        return nullptr;
    return m_devices[size_t(++m_cursor)].get();
}

void OneWireSession::clearDevices()
{
    m_devices.clear();
    // Reset to -1 so the next nextDevice starts at the first device.
    m_cursor = -1;
}

void OneWireSession::close()
{
    if (handle > 0) {
        TMEndSession(handle);
        handle = 0;
    }
}
