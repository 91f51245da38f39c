#include "onewire/TMDriver.h"

#include "onewire/OneWireLog.h"
#include "onewire/OneWirePort.h"

#include <QStringList>

#include <map>
#include <memory>

namespace {

constexpr quint8 matchRomCommand = 0x55;
constexpr quint8 searchRomCommand = 0xF0;
constexpr quint8 overdriveMatchRomCommand = 0x69;
constexpr quint8 adapterFamily = 0x81;

struct Driver
{
    /// Port texts handed out by TMReadDefaultPort; the port number is the index.
    QStringList ports;
    std::map<qint32, std::shared_ptr<OneWireAdapter>> sessions;
    qint32 lastHandle = 0;
};

Driver& driver()
{
    static Driver instance;
    return instance;
}

OneWireAdapter* adapterOf(qint32 handle)
{
    const auto found = driver().sessions.find(handle);
    return found == driver().sessions.end() ? nullptr : found->second.get();
}

bool sendRom(OneWireAdapter& adapter, const std::array<quint8, 8>& rom)
{
    for (quint8 byte : rom)
        if (adapter.touchByte(byte) < 0)
            return false;
    return true;
}

/// Search ROM walking the path of `rom`: true when a device with exactly this ROM answered
/// every bit, which leaves it selected.
bool verifyBySearch(OneWireAdapter& adapter, const std::array<quint8, 8>& rom)
{
    if (adapter.reset() != OneWireAdapter::ResetResult::Presence || adapter.touchByte(searchRomCommand) < 0)
        return false;
    for (int bit = 0; bit < 64; ++bit) {
        const bool wanted = (rom[size_t(bit / 8)] >> (bit % 8)) & 1;
        const OneWireAdapter::Triplet triplet = adapter.searchTriplet(wanted);
        if (!triplet.ok || (triplet.idBit && triplet.complementBit) || triplet.direction != wanted)
            return false;
    }
    return true;
}

/// Overdrive Match ROM, then a check that the device answers an overdrive reset; on success the
/// device is matched again at overdrive speed and waits for a function command.
bool selectInOverdrive(OneWireAdapter& adapter, const std::array<quint8, 8>& rom)
{
    adapter.setSpeed(OneWireAdapter::Speed::Standard);
    if (adapter.reset() != OneWireAdapter::ResetResult::Presence || adapter.touchByte(overdriveMatchRomCommand) < 0)
        return false;
    adapter.setSpeed(OneWireAdapter::Speed::Overdrive);
    if (!sendRom(adapter, rom) || adapter.reset() != OneWireAdapter::ResetResult::Presence)
        return false;
    return adapter.touchByte(matchRomCommand) >= 0 && sendRom(adapter, rom);
}

qint16 searchStep(qint32 handle, TMSessionState* state)
{
    OneWireAdapter* adapter = adapterOf(handle);
    if (!adapter || !state)
        return -1;
    adapter->setSpeed(OneWireAdapter::Speed::Standard);
    if (!adapter->searchStep(state->search, false))
        return 0;
    state->rom = state->search.rom;
    return 1;
}

} // namespace

qint16 TMReadDefaultPort(qint16* portNumber, qint16* portType)
{
    const QString text = OneWirePort::configuredText();
    if (text.isEmpty())
        return 0;
    if (!OneWirePort::isSupported(text)) {
        qCDebug(kvOneWire).noquote() << "Warning: TMReadDefaultPort: port not supported:" << text;
        return -1;
    }
    QStringList& ports = driver().ports;
    if (!ports.contains(text))
        ports << text;
    *portNumber = qint16(ports.indexOf(text));
    *portType = TMPortSim;
    return 1;
}

qint32 TMExtendedStartSession(qint16 portNumber, qint16 portType, void*)
{
    Driver& d = driver();
    if (portType != TMPortSim || portNumber < 0 || portNumber >= d.ports.size())
        return 0;
    std::shared_ptr<OneWireAdapter> adapter = OneWirePort::open(d.ports.at(portNumber));
    if (!adapter)
        return 0;
    const qint32 handle = ++d.lastHandle;
    d.sessions[handle] = std::move(adapter);
    return handle;
}

qint16 TMSetup(qint32 handle)
{
    OneWireAdapter* adapter = adapterOf(handle);
    return adapter && adapter->setup() ? 1 : 0;
}

qint16 TMAutoOverDrive(qint32 handle, TMSessionState* state, qint16 on)
{
    OneWireAdapter* adapter = adapterOf(handle);
    if (!adapter || !state)
        return -1;
    state->overdrive = on == 1 && adapter->supportsOverdrive();
    return state->overdrive ? 1 : 0;
}

qint16 TMFirst(qint32 handle, TMSessionState* state)
{
    if (state)
        state->search = OneWireAdapter::SearchState();
    return searchStep(handle, state);
}

qint16 TMNext(qint32 handle, TMSessionState* state)
{
    return searchStep(handle, state);
}

qint16 TMRom(qint32 handle, TMSessionState* state, quint16* rom)
{
    if (!adapterOf(handle) || !state || !rom)
        return -1;
    if (rom[0] == 0) {
        for (size_t i = 0; i < 8; ++i)
            rom[i] = state->rom[i];
    } else {
        for (size_t i = 0; i < 8; ++i)
            state->rom[i] = quint8(rom[i]);
    }
    return 1;
}

qint16 TMValidSession(qint32 handle)
{
    return adapterOf(handle) ? 1 : 0;
}

qint16 TMStrongAccess(qint32 handle, TMSessionState* state)
{
    OneWireAdapter* adapter = adapterOf(handle);
    if (!adapter || !state)
        return -1;
    adapter->setSpeed(OneWireAdapter::Speed::Standard);
    if (!verifyBySearch(*adapter, state->rom))
        return 0;
    if (!state->overdrive || state->rom[0] == adapterFamily)
        return 1;
    if (selectInOverdrive(*adapter, state->rom))
        return 1;
    // The device does not follow into overdrive: select it again at standard speed.
    adapter->setSpeed(OneWireAdapter::Speed::Standard);
    return verifyBySearch(*adapter, state->rom) ? 1 : 0;
}

qint16 TMTouchReset(qint32 handle)
{
    OneWireAdapter* adapter = adapterOf(handle);
    if (!adapter)
        return -1;
    switch (adapter->reset()) {
    case OneWireAdapter::ResetResult::Presence:
        return TMResetPresence;
    case OneWireAdapter::ResetResult::NoPresence:
        return TMResetNoPresence;
    case OneWireAdapter::ResetResult::Short:
        return TMResetShort;
    case OneWireAdapter::ResetResult::Failed:
        break;
    }
    return -1;
}

qint16 TMOverAccess(qint32 handle, TMSessionState* state)
{
    OneWireAdapter* adapter = adapterOf(handle);
    if (!adapter || !state)
        return -1;
    return adapter->touchByte(matchRomCommand) >= 0 && sendRom(*adapter, state->rom) ? 1 : 0;
}

qint16 TMTouchByte(qint32 handle, qint16 byte)
{
    OneWireAdapter* adapter = adapterOf(handle);
    if (!adapter)
        return -1;
    return qint16(adapter->touchByte(quint8(byte)));
}

qint16 TMOneWireLevel(qint32 handle, qint16, qint16 level, qint16 prime)
{
    OneWireAdapter* adapter = adapterOf(handle);
    if (!adapter)
        return -1;
    if (level == TMLevelNormal) {
        adapter->setStrongPullup(false);
        return TMLevelNormal;
    }
    // Strong pull-up is only offered after a byte, when a device has just been told to work.
    if (level != TMLevelStrongPullup || prime != TMPrimeAfterNextByte)
        return -1;
    adapter->setStrongPullup(true);
    return TMLevelStrongPullup;
}

qint16 TMWaitMs(qint32 handle, qint32 ms)
{
    OneWireAdapter* adapter = adapterOf(handle);
    if (!adapter)
        return -1;
    adapter->wait(ms);
    return 1;
}

qint16 TMVirtualTime(qint32 handle)
{
    const OneWireAdapter* adapter = adapterOf(handle);
    if (!adapter)
        return -1;
    return adapter->hasVirtualTime() ? 1 : 0;
}

QString TMAdapterDescription(qint32 handle)
{
    OneWireAdapter* adapter = adapterOf(handle);
    return adapter ? adapter->description() : QString();
}

qint16 TMEndSession(qint32 handle)
{
    return driver().sessions.erase(handle) > 0 ? 1 : 0;
}
