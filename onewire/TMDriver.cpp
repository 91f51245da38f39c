#include "onewire/TMDriver.h"

#include "onewire/OneWireLog.h"
#include "onewire/OneWirePort.h"
#include "onewire/PortChoice.h"

#include <QStringList>

#include <map>
#include <memory>

namespace {

constexpr quint8 matchRomCommand = 0x55;
constexpr quint8 overdriveMatchRomCommand = 0x69;
constexpr quint8 adapterFamily = 0x81;

/// One open session: its adapter and where the strong pull-up stands.
struct Session
{
    std::shared_ptr<OneWireAdapter> adapter;
    /// Strong pull-up follows the next byte.
    bool pullupArmed = false;
    /// Strong pull-up is on the line: only waits and the end of the pull-up may be sent.
    bool pullupOn = false;
    /// Why the last call failed when the driver layer itself found it out (Ok otherwise).
    OneWireAdapter::Status driverStatus = OneWireAdapter::Status::Ok;
};

struct Driver
{
    /// Port texts handed out by TMReadDefaultPort; the port number is the index.
    QStringList ports;
    std::map<qint32, Session> sessions;
    qint32 lastHandle = 0;
};

Driver& driver()
{
    static Driver instance;
    return instance;
}

Session* sessionOf(qint32 handle)
{
    const auto found = driver().sessions.find(handle);
    return found == driver().sessions.end() ? nullptr : &found->second;
}

/// The adapter of a session that may take line traffic now; null (and the call refused, with
/// a ProgError line) while the strong pull-up holds the line.
OneWireAdapter* adapterOf(qint32 handle, const char* call)
{
    Session* session = sessionOf(handle);
    if (!session)
        return nullptr;
    session->driverStatus = session->pullupOn ? OneWireAdapter::Status::Busy : OneWireAdapter::Status::Ok;
    if (session->pullupOn) {
        qWarning().noquote() << "ProgError:" << call << ": line traffic during strong pull-up refused";
        return nullptr;
    }
    return session->adapter.get();
}

/// `command` (none when 0) and the ROM in one block: one transfer on adapters that pay per call.
bool sendRom(OneWireAdapter& adapter, quint8 command, const std::array<quint8, 8>& rom)
{
    QByteArray bytes;
    if (command != 0)
        bytes.append(char(command));
    bytes.append(reinterpret_cast<const char*>(rom.data()), int(rom.size()));
    return adapter.touchBlock(bytes).size() == bytes.size();
}

/// One search pass forced along the path of `rom`: true when a device with exactly this ROM
/// answered every bit. One adapter call where the adapter searches by itself. When the line
/// answered but the device was not there, `absent` is set.
bool verifyBySearch(OneWireAdapter& adapter, const std::array<quint8, 8>& rom, bool* absent)
{
    OneWireAdapter::SearchState directed;
    directed.rom = rom;
    directed.lastDiscrepancy = 65; // beyond the last bit: every bit follows `rom`
    *absent = false;
    if (!adapter.searchStep(directed, false)) {
        *absent = adapter.status() == OneWireAdapter::Status::NoPresence;
        return false;
    }
    *absent = directed.rom != rom;
    return !*absent;
}

/// The device checked to be there, then selected by reset and Match ROM: a search does not leave
/// it selected on every adapter, and a Match ROM alone succeeds on any presence pulse.
bool checkAndMatch(OneWireAdapter& adapter, const std::array<quint8, 8>& rom, bool* absent)
{
    return verifyBySearch(adapter, rom, absent) && adapter.reset() == OneWireAdapter::ResetResult::Presence
        && sendRom(adapter, matchRomCommand, rom);
}

/// Overdrive Match ROM, then a check that the device answers an overdrive reset; on success the
/// device is matched again at overdrive speed and waits for a function command.
bool selectInOverdrive(OneWireAdapter& adapter, const std::array<quint8, 8>& rom)
{
    adapter.setSpeed(OneWireAdapter::Speed::Standard);
    if (adapter.reset() != OneWireAdapter::ResetResult::Presence || adapter.touchByte(overdriveMatchRomCommand) < 0)
        return false;
    adapter.setSpeed(OneWireAdapter::Speed::Overdrive);
    if (!sendRom(adapter, 0, rom) || adapter.reset() != OneWireAdapter::ResetResult::Presence)
        return false;
    return sendRom(adapter, matchRomCommand, rom);
}

qint16 searchStep(qint32 handle, TMSessionState* state)
{
    OneWireAdapter* adapter = adapterOf(handle, "TMNext");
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
    const QString text = PortChoice::resolve();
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
    *portType = TMPortTable;
    return 1;
}

qint32 TMExtendedStartSession(qint16 portNumber, qint16 portType, void*)
{
    Driver& d = driver();
    if (portType != TMPortTable || portNumber < 0 || portNumber >= d.ports.size())
        return 0;
    return TMStartAdapterSession(OneWirePort::open(d.ports.at(portNumber)));
}

qint32 TMStartAdapterSession(std::shared_ptr<OneWireAdapter> adapter)
{
    if (!adapter)
        return 0;
    Driver& d = driver();
    const qint32 handle = ++d.lastHandle;
    d.sessions[handle].adapter = std::move(adapter);
    return handle;
}

qint16 TMSetup(qint32 handle)
{
    OneWireAdapter* adapter = adapterOf(handle, "TMSetup");
    return adapter && adapter->setup() ? 1 : 0;
}

qint16 TMAutoOverDrive(qint32 handle, TMSessionState* state, qint16 on)
{
    OneWireAdapter* adapter = adapterOf(handle, "TMAutoOverDrive");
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
    if (!sessionOf(handle) || !state || !rom)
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
    return sessionOf(handle) ? 1 : 0;
}

qint16 TMStrongAccess(qint32 handle, TMSessionState* state)
{
    OneWireAdapter* adapter = adapterOf(handle, "TMStrongAccess");
    if (!adapter || !state)
        return -1;
    adapter->setSpeed(OneWireAdapter::Speed::Standard);
    bool absent = false;
    if (!checkAndMatch(*adapter, state->rom, &absent)) {
        if (absent)
            sessionOf(handle)->driverStatus = OneWireAdapter::Status::NoPresence;
        return 0;
    }
    if (!state->overdrive || state->rom[0] == adapterFamily)
        return 1;
    if (selectInOverdrive(*adapter, state->rom))
        return 1;
    // The device does not follow into overdrive: select it again at standard speed.
    adapter->setSpeed(OneWireAdapter::Speed::Standard);
    return checkAndMatch(*adapter, state->rom, &absent) ? 1 : 0;
}

qint16 TMTouchReset(qint32 handle)
{
    OneWireAdapter* adapter = adapterOf(handle, "TMTouchReset");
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
    OneWireAdapter* adapter = adapterOf(handle, "TMOverAccess");
    if (!adapter || !state)
        return -1;
    return sendRom(*adapter, matchRomCommand, state->rom) ? 1 : 0;
}

qint16 TMTouchByte(qint32 handle, qint16 byte)
{
    OneWireAdapter* adapter = adapterOf(handle, "TMTouchByte");
    if (!adapter)
        return -1;
    Session& session = *sessionOf(handle);
    const int read = adapter->touchByte(quint8(byte));
    session.pullupOn = session.pullupArmed && read >= 0;
    session.pullupArmed = false;
    return qint16(read);
}

qint16 TMTouchBlock(qint32 handle, const QByteArray& bytes, QByteArray* read)
{
    OneWireAdapter* adapter = adapterOf(handle, "TMTouchBlock");
    if (!adapter || !read)
        return -1;
    // The pull-up follows one byte; a block would put it after the wrong one.
    if (sessionOf(handle)->pullupArmed && bytes.size() != 1) {
        qWarning().noquote() << "ProgError: TMTouchBlock: strong pull-up armed before a block";
        sessionOf(handle)->driverStatus = OneWireAdapter::Status::Busy;
        return -1;
    }
    if (bytes.size() == 1) {
        const qint16 answer = TMTouchByte(handle, qint16(quint8(bytes.at(0))));
        *read = answer < 0 ? QByteArray() : QByteArray(1, char(answer));
        return answer < 0 ? -1 : 1;
    }
    *read = adapter->touchBlock(bytes);
    return read->size() == bytes.size() ? 1 : -1;
}

qint16 TMOneWireLevel(qint32 handle, qint16, qint16 level, qint16 prime)
{
    Session* session = sessionOf(handle);
    if (!session)
        return -1;
    if (level == TMLevelNormal) {
        session->adapter->setStrongPullup(false);
        session->pullupArmed = session->pullupOn = false;
        return TMLevelNormal;
    }
    // Strong pull-up is only offered after a byte, when a device has just been told to work.
    if (level != TMLevelStrongPullup || prime != TMPrimeAfterNextByte || !adapterOf(handle, "TMOneWireLevel"))
        return -1;
    session->adapter->setStrongPullup(true);
    session->pullupArmed = true;
    return TMLevelStrongPullup;
}

qint16 TMWaitMs(qint32 handle, qint32 ms)
{
    Session* session = sessionOf(handle);
    if (!session)
        return -1;
    session->adapter->wait(ms);
    return 1;
}

OneWireAdapter::Status TMLastStatus(qint32 handle)
{
    Session* session = sessionOf(handle);
    if (!session)
        return OneWireAdapter::Status::AdapterGone;
    return session->driverStatus != OneWireAdapter::Status::Ok ? session->driverStatus : session->adapter->status();
}

qint16 TMAdapterIdentified(qint32 handle)
{
    Session* session = sessionOf(handle);
    return session ? (session->adapter->identifiesItself() ? 1 : 0) : -1;
}

qint16 TMVirtualTime(qint32 handle)
{
    Session* session = sessionOf(handle);
    return session ? (session->adapter->hasVirtualTime() ? 1 : 0) : -1;
}

QString TMAdapterDescription(qint32 handle)
{
    Session* session = sessionOf(handle);
    return session ? session->adapter->description() : QString();
}

qint16 TMEndSession(qint32 handle)
{
    Session* session = sessionOf(handle);
    if (!session)
        return 0;
    if (session->pullupArmed || session->pullupOn)
        session->adapter->setStrongPullup(false);
    driver().sessions.erase(handle);
    return 1;
}
