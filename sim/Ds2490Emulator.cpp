/*
 * Emulates the DS2490 bridge by turning each USB transfer into work on the simulated bus and into
 * queued answers. A control transfer goes to a control, mode or communication command.
 * Communication commands run on the bus at once, but each byte read and each result is stamped
 * with the line time at which it would appear, in m_ep3Due and m_resultsDue. settle() moves the
 * items whose stamp has passed into EP3 and the result list, so bulkIn and interruptIn see only
 * what the clock allows. Every transfer spends its USB time and goes through fault() first.
 */
#include "sim/Ds2490Emulator.h"

#include <QThread>

namespace {

// Vendor requests.
constexpr quint8 controlRequest = 0x00;
constexpr quint8 communicationRequest = 0x01;
constexpr quint8 modeRequest = 0x02;

// Control commands.
constexpr quint16 resetDeviceCommand = 0x0000;
constexpr quint16 resumeCommand = 0x0002;
constexpr quint16 haltWhenIdleCommand = 0x0003;
constexpr quint16 haltWhenDoneCommand = 0x0004;
constexpr quint16 flushEp3Command = 0x0008;
constexpr quint16 flushEp2Command = 0x0009;

// Communication commands: base code and flags.
constexpr quint16 baseMask = 0x00F6;
constexpr quint16 setDuration = 0x0012;
constexpr quint16 bitIo = 0x0020;
constexpr quint16 oneWireResetCode = 0x0042;
constexpr quint16 byteIo = 0x0052;
constexpr quint16 blockIo = 0x0074;
constexpr quint16 searchAccess = 0x00F4;
// The flag bits lie outside baseMask, so value & baseMask leaves the base code: 0x1075 (block I/O
// with immediate and pull-up) masks to 0x0074.
constexpr quint16 flagImmediate = 0x0001;
constexpr quint16 flagD = 0x0008;
constexpr quint16 flagReset = 0x0100;
constexpr quint16 flagNotify = 0x0400;
constexpr quint16 flagPullup = 0x1000;
constexpr quint16 flagDiscrepancy = 0x4000;

// Status bits and result bytes.
constexpr quint8 statusPullupActive = 0x01;
constexpr quint8 statusHalt = 0x10;
constexpr quint8 statusIdle = 0x20;
constexpr quint8 statusEp0f = 0x80;
constexpr quint8 resultNoPresence = 0x01;
constexpr quint8 resultShort = 0x02;
// An interrupt packet holds 16 status bytes, followed by up to 16 result bytes.
constexpr int statusSize = 16;
constexpr int maxResults = 16;

// Only the low 4 bits of the endpoint number pick the bit in m_haltedEndpoints: 0x83 gives 0x08.
quint8 endpointBit(quint8 endpoint)
{
    return quint8(1u << (endpoint & 0x0F));
}

// Bits are numbered least significant first within each byte, as ROM bits go on the line: bit 9 is
// bit 1 of byte 1.
bool bitOf(const QByteArray& bytes, int bit)
{
    return (quint8(bytes[bit / 8]) >> (bit % 8)) & 1;
}

void setBit(QByteArray& bytes, int bit, bool value)
{
    const quint8 mask = quint8(1u << (bit % 8));
    bytes[bit / 8] = char(value ? quint8(bytes[bit / 8]) | mask : quint8(bytes[bit / 8]) & ~mask);
}

} // namespace

Ds2490Emulator::Ds2490Emulator(std::shared_ptr<SimBus> bus, unsigned modes)
    : m_bus(std::move(bus))
    , m_modes(modes)
{
    powerUp();
}

// Restores the register defaults and empties every buffer and due queue. The busy end is set to
// the current clock, so no earlier command still counts as running. m_plugged, the clocks and
// pending injections, including a pending abort, are left as they are.
void Ds2490Emulator::powerUp()
{
    m_pulseEnable = 0;
    m_speedChangeEnable = false;
    m_speed = 0;
    m_pullupDuration = 0x20; // 512 ms
    std::fill(std::begin(m_modeRegisters), std::end(m_modeRegisters), quint8(0));
    m_ep2.clear();
    m_ep3.clear();
    m_results.clear();
    m_lateResults.clear();
    m_ep3Due.clear();
    m_resultsDue.clear();
    m_busyUntilUs = m_nowUs;
    m_pullup = false;
    m_haltLost = false;
    m_halted = false;
    m_aborted = false;
    m_haltedEndpoints = 0;
}

// USB time moves both the USB counter and the emulator's clock, so line work stamped before the
// new time becomes visible.
void Ds2490Emulator::spend(double us)
{
    m_usbUs += us;
    m_nowUs += us;
    settle();
}

void Ds2490Emulator::settle()
{
    // The loop stops at the first item still ahead of the clock, so items queued after it wait as
    // well.
    while (!m_ep3Due.empty() && m_ep3Due.front().atUs <= m_nowUs) {
        // When EP3 is full, the byte is dropped and recorded; it is not held back.
        if (m_ep3.size() < fifoSize)
            m_ep3.append(m_ep3Due.front().byte);
        else
            violation(QStringLiteral("1 byte lost: the EP3 buffer is full"));
        m_ep3Due.pop_front();
    }
    while (!m_resultsDue.empty() && m_resultsDue.front().atUs <= m_nowUs) {
        const Due& due = m_resultsDue.front();
        (due.late && (m_modes & LateResetResult) ? m_lateResults : m_results).append(due.byte);
        m_resultsDue.pop_front();
    }
}

void Ds2490Emulator::plugIn()
{
    m_plugged = true;
    powerUp();
}

// Checks run in a fixed order: an unplugged device fails everything, a halted endpoint keeps
// stalling, then a one-shot stall, then a one-shot timeout. A stall on endpoint 0 is not
// remembered, so control recovers with the next request. A timeout spends the full timeout as USB
// time.
UsbTransport::Result Ds2490Emulator::fault(quint8 endpoint, int timeoutMs)
{
    if (!m_plugged)
        return Result::Gone;
    if (m_haltedEndpoints & endpointBit(endpoint))
        return Result::Stall;
    if (m_stallPending == endpoint) {
        m_stallPending = -1;
        if (endpoint != 0)
            m_haltedEndpoints |= endpointBit(endpoint);
        return Result::Stall;
    }
    if (m_timeoutPending == endpoint) {
        m_timeoutPending = -1;
        spend(timeoutMs * 1000.0);
        return Result::Timeout;
    }
    return Result::Done;
}

UsbTransport::Result Ds2490Emulator::control(quint8 request, quint16 value, quint16 index, int timeoutMs)
{
    // Each control transfer costs 1 ms, spent before the fault check, so a failed request takes
    // time too.
    spend(1000.0);
    const Result injected = fault(0, timeoutMs);
    if (injected != Result::Done)
        return injected;
    switch (request) {
    case controlRequest:
        controlCommand(value);
        break;
    case modeRequest:
        modeCommand(value, index);
        break;
    case communicationRequest:
        communicationCommand(value, index);
        break;
    // An unknown vendor request stalls and changes no state.
    default:
        return Result::Stall;
    }
    return Result::Done;
}

void Ds2490Emulator::controlCommand(quint16 value)
{
    switch (value) {
    case resetDeviceCommand:
        powerUp();
        break;
    case resumeCommand:
        m_halted = false;
        break;
    case haltWhenIdleCommand:
    case haltWhenDoneCommand:
        // Halting ends a strong pull-up that is held (a halt the chip takes while still closing
        // the byte is lost).
        if (m_haltLost)
            m_haltLost = false;
        else
            m_pullup = false;
        m_halted = true;
        break;
    // Flushing EP3 empties only the bytes that have already arrived; bytes still due from a
    // running command land there later.
    case flushEp3Command:
        m_ep3.clear();
        break;
    case flushEp2Command:
        m_ep2.clear();
        break;
    default:
        break;
    }
}

void Ds2490Emulator::modeCommand(quint16 code, quint16 value)
{
    // Codes 0..7 index m_modeRegisters; a higher code is recorded and changes nothing.
    if (code >= 8) {
        violation(QStringLiteral("mode command %1 does not exist").arg(code));
        return;
    }
    // Every code is stored raw for the status packet; codes 0 to 3 also change behaviour.
    m_modeRegisters[code] = quint8(value);
    switch (code) {
    case 0:
        m_pulseEnable = quint8(value);
        // Bit 0 of the pulse-enable register is the programming pulse; bit 1 enables the strong
        // pull-up that communicationCommand tests.
        if (value & 0x01)
            violation(QStringLiteral("12 V programming pulse enabled on a logger line"));
        break;
    case 1:
        m_speedChangeEnable = value != 0;
        break;
    // Speeds above 2 are ignored; speed 2 is what overdrive() reports.
    case 2:
        if (value <= 2)
            m_speed = quint8(value);
        break;
    case 3:
        m_pullupDuration = quint8(value);
        break;
    default:
        break;
    }
}

// Refuses a command without the immediate flag, or one sent while halted, and records it. An
// abort, pending or already taken, silently swallows this command and every later one until
// powerUp. Otherwise the command runs on the bus, and m_busyUntilUs marks when the line would be
// done.
void Ds2490Emulator::communicationCommand(quint16 value, quint16 index)
{
    if (!(value & flagImmediate)) {
        violation(QStringLiteral("command %1 without immediate execution").arg(value, 4, 16, QLatin1Char('0')));
        return;
    }
    if (m_halted) {
        violation(QStringLiteral("command while halted"));
        return;
    }
    if (m_abortPending || m_aborted) {
        m_abortPending = false;
        m_aborted = true;
        return;
    }
    // A new command ends a pull-up of the previous one, and starts once the last is done.
    m_pullup = false;
    m_haltLost = false;
    m_commandStartUs = qMax(m_nowUs, m_busyUntilUs);
    // The bus line time is noted at the start so that lineNowUs() adds what this command spends to
    // m_commandStartUs. A byte I/O at standard speed adds 8 × 70 = 560 µs, so its EP3 byte is due
    // 560 µs after the start.
    m_commandLineUs = m_bus->lineTimeUs();
    // The command flag asks for the pull-up, but it only takes effect when the pulse-enable
    // register allows it.
    const bool strongPullup = (value & flagPullup) && (m_pulseEnable & 0x02);
    switch (value & baseMask) {
    case setDuration:
        // With flagD set the duration stays unchanged; without it, index becomes the new duration.
        if (!(value & flagD))
            m_pullupDuration = quint8(index);
        break;
    case bitIo:
        // The bit read back goes to EP3 as one byte, 0 or 1.
        toEp3(QByteArray(1, char(m_bus->touchBit(value & flagD, overdrive()))));
        m_pullup = strongPullup;
        break;
    case oneWireResetCode:
        oneWireReset(value, index);
        break;
    case byteIo:
        toEp3(QByteArray(1, char(m_bus->touchByte(quint8(index), overdrive(), strongPullup))));
        m_pullup = strongPullup;
        break;
    case blockIo: {
        // A block can begin with a reset; its presence answer is not reported.
        if (value & flagReset)
            m_bus->reset(overdrive());
        // Only bytes already in EP2 are sent. A short buffer sends what is there and records the
        // shortfall. The pull-up follows only the last byte.
        const int length = qMin(int(index), m_ep2.size());
        if (length < int(index))
            violation(QStringLiteral("block of %1 bytes with %2 in the buffer").arg(index).arg(m_ep2.size()));
        for (int i = 0; i < length; ++i)
            toEp3(
                QByteArray(1, char(m_bus->touchByte(quint8(m_ep2[i]), overdrive(), strongPullup && i == length - 1))));
        m_ep2.remove(0, length);
        m_pullup = strongPullup;
        break;
    }
    case searchAccess:
        search(value, index);
        break;
    default:
        violation(QStringLiteral("communication command %1 not emulated").arg(value, 4, 16, QLatin1Char('0')));
        break;
    }
    // A pull-up of finite length is over once its time has passed.
    if (m_pullup && m_pullupDuration != 0) {
        // The duration counts in 16 ms steps: the default 0x20 gives 32 × 16 = 512 ms of line
        // time. A duration of 0 leaves the pull-up on until a halt or the next command.
        m_bus->advance(m_pullupDuration * 16);
        m_pullup = false;
    }
    // In LineTimeRuns mode a held pull-up makes the next halt be lost, as controlCommand shows.
    m_haltLost = m_pullup && (m_modes & LineTimeRuns);
    // Extra time from lengthenNextCommand moves only the busy end, which delays IDLE; it does not
    // move the EP3 bytes already stamped.
    m_busyUntilUs = lineNowUs() + m_lengthenUs;
    m_lengthenUs = 0.0;
    // Without the mode the transfer returns once the line work is done.
    if (!(m_modes & LineTimeRuns))
        m_nowUs = qMax(m_nowUs, m_busyUntilUs);
    // Items due by now are moved at once, so in the default mode a command's bytes are there when
    // the transfer returns.
    settle();
}

// The speed changes before the reset only when the command asks for it (flagD), the speed-change
// register allows it and index is 0..2, so the reset itself runs at the new speed. A present
// device gives a result byte only when notify is asked for; no device or a short always gives one.
void Ds2490Emulator::oneWireReset(quint16 value, quint16 index)
{
    if ((value & flagD) && m_speedChangeEnable && index <= 2)
        m_speed = quint8(index);
    const SimBus::Presence presence = m_bus->reset(overdrive());
    if (presence == SimBus::Presence::Present) {
        if (value & flagNotify)
            toResults(char(0x00), true);
        return;
    }
    toResults(char(presence == SimBus::Presence::None ? resultNoPresence : resultShort), true);
}

// Plays the master's side of one ROM search: reset, the search command, then for each bit it reads
// the bit and its complement and writes a direction. If both reads are 1, no device remains and
// the pass fails. If both are 0, the devices differ and the direction comes from path. Otherwise
// the direction follows the bit read: reads of 0 then 1 mean every remaining device has 0, so 0 is
// written.
bool Ds2490Emulator::searchPass(quint8 command, const QByteArray& path, QByteArray* rom, QByteArray* discrepancies)
{
    if (m_bus->reset(overdrive()) != SimBus::Presence::Present)
        return false;
    m_bus->touchByte(command, overdrive(), false);
    *rom = QByteArray(8, 0);
    *discrepancies = QByteArray(8, 0);
    for (int bit = 0; bit < 64; ++bit) {
        const bool idBit = m_bus->touchBit(true, overdrive());
        const bool complement = m_bus->touchBit(true, overdrive());
        if (idBit && complement)
            return false;
        const bool differ = !idBit && !complement;
        const bool direction = differ ? bitOf(path, bit) : idBit;
        setBit(*discrepancies, bit, differ);
        setBit(*rom, bit, direction);
        m_bus->touchBit(direction, overdrive());
    }
    return true;
}

// index carries the search command in its low byte and the number of ROMs wanted in its high byte;
// the 8-byte start path is taken from EP2. Each ROM found goes to EP3. The search ends on a failed
// pass (with a no-presence result), when no untried branch remains, or once the wanted count is
// reached.
void Ds2490Emulator::search(quint16 value, quint16 index)
{
    const quint8 command = quint8(index & 0xFF);
    int wanted = index >> 8;
    if (m_ep2.size() < 8) {
        violation(QStringLiteral("search without an 8-byte start path"));
        return;
    }
    QByteArray path = m_ep2.left(8);
    m_ep2.remove(0, 8);
    // 0 ROMs wanted: as many as the buffer takes with room for the discrepancy bytes.
    if (wanted == 0)
        wanted = fifoSize / 8 - 1;
    QByteArray rom;
    QByteArray discrepancies;
    // With wanted 0 the loop allows 128 / 8 - 1 = 15 ROMs, 120 bytes, which leaves 8 bytes for the
    // discrepancies.
    for (int count = 0; count < wanted; ++count) {
        if (!searchPass(command, path, &rom, &discrepancies)) {
            toResults(char(resultNoPresence), false);
            break;
        }
        toEp3(rom);
        // The next path: the highest bit where the 0 branch was taken turns to 1.
        int next = -1;
        for (int bit = 63; bit >= 0 && next < 0; --bit)
            if (bitOf(discrepancies, bit) && !bitOf(rom, bit))
                next = bit;
        // No discrepancy where 0 was taken means the last device has been found.
        if (next < 0)
            break;
        // The discrepancy bytes are sent only when the wanted count is reached with branches left;
        // a search that ends on its own sends none.
        if (count == wanted - 1) {
            if (value & flagDiscrepancy)
                toEp3(discrepancies);
            break;
        }
        // The next path copies this ROM, sets the chosen discrepancy bit and clears every
        // higher-numbered bit.
        path = rom;
        setBit(path, next, true);
        for (int bit = next + 1; bit < 64; ++bit)
            setBit(path, bit, false);
    }
}

// Each byte is stamped with the line time reached so far. The bytes of a block are queued after
// each exchange, so their stamps rise and they appear one by one in LineTimeRuns mode.
void Ds2490Emulator::toEp3(const QByteArray& bytes)
{
    for (char byte : bytes)
        m_ep3Due.push_back({lineNowUs(), byte, false});
}

void Ds2490Emulator::toResults(char result, bool isResetResult)
{
    m_resultsDue.push_back({lineNowUs(), result, isResetResult});
}

// Spends 1 ms per 64-byte packet, and at least one packet: 130 bytes cost 3 ms. Data sent during a
// pull-up is still taken, but recorded. A write that would overflow EP2 is refused whole, and none
// of its bytes are stored.
UsbTransport::Result Ds2490Emulator::bulkOut(const QByteArray& data, int timeoutMs)
{
    spend(packets(data.size()) * 1000.0);
    const Result injected = fault(BulkOut, timeoutMs);
    if (injected != Result::Done)
        return injected;
    if (m_pullup)
        violation(QStringLiteral("bulk out during a strong pull-up"));
    if (m_ep2.size() + data.size() > fifoSize) {
        // The FIFO never takes more; the host would wait for room until its timeout.
        spend(timeoutMs * 1000.0);
        return Result::Timeout;
    }
    m_ep2.append(data);
    return Result::Done;
}

// Fault checks come first, and a failed transfer then costs 1 ms. settle() runs before EP3 is
// read, so bytes due by now count. An empty EP3 with bytes still due returns Done with no data
// after 1 ms; with nothing due, the transfer waits out the full timeout.
UsbTransport::Result Ds2490Emulator::bulkIn(int maxLength, int timeoutMs, QByteArray* data)
{
    data->clear();
    const Result injected = fault(BulkIn, timeoutMs);
    if (injected != Result::Done) {
        spend(1000.0);
        return injected;
    }
    settle();
    if (m_ep3.isEmpty()) {
        // Bytes still on their way: the chip answers with an empty packet.
        if (!m_ep3Due.empty()) {
            spend(1000.0);
            return Result::Done;
        }
        spend(timeoutMs * 1000.0);
        return Result::Timeout;
    }
    spend(packets(qMin(maxLength, m_ep3.size())) * 1000.0);
    if (maxLength < m_ep3.size()) {
        // A request shorter than what is waiting fails and the buffer is flushed.
        m_ep3.clear();
        return Result::Stall;
    }
    *data = m_ep3;
    m_ep3.clear();
    return Result::Done;
}

// Builds the 16-byte status, appends up to 16 result bytes and cuts the packet to maxLength.
// Results past the first 16 are not kept for the next poll; the next packet's results start from
// the late reset results.
UsbTransport::Result Ds2490Emulator::interruptIn(int maxLength, int timeoutMs, QByteArray* data)
{
    data->clear();
    spend(1000.0);
    const Result injected = fault(InterruptIn, timeoutMs);
    if (injected != Result::Done)
        return injected;
    QByteArray status(statusSize, 0);
    // By default bit 0 reports the strong pull-up enable, register bit 1 shifted down; in
    // EnableFlagsAsWritten mode it stays at bit 1.
    const quint8 pullupEnabled = (m_modes & EnableFlagsAsWritten) ? m_pulseEnable & 0x02 : (m_pulseEnable & 0x02) >> 1;
    status[0] = char(pullupEnabled | (m_speedChangeEnable ? 0x04 : 0x00));
    status[1] = char(m_speed);
    status[2] = char(m_pullupDuration);
    // Status bytes 3..6 carry mode registers 5, 4, 6 and 7 in that order; bytes 7, 9..11, 14 and
    // 15 stay 0.
    status[3] = char(m_modeRegisters[5]);
    status[4] = char(m_modeRegisters[4]);
    status[5] = char(m_modeRegisters[6]);
    status[6] = char(m_modeRegisters[7]);
    // A held pull-up keeps the command running: IDLE comes back once it is halted.
    const quint8 running = busy() ? 0 : m_pullup ? statusPullupActive : statusIdle;
    status[8] = char(running | (m_halted ? statusHalt : 0) | (m_aborted ? statusEp0f : 0));
    // Bytes 12 and 13 count the bytes waiting in EP2 and EP3, not those still due.
    status[12] = char(m_ep2.size());
    status[13] = char(m_ep3.size());
    status.append(m_results.left(maxResults));
    m_results = m_lateResults;
    m_lateResults.clear();
    *data = status.left(maxLength);
    return Result::Done;
}

// Only clears the endpoint's stall bit; an unplugged device refuses.
bool Ds2490Emulator::clearHalt(Endpoint endpoint)
{
    if (!m_plugged)
        return false;
    m_haltedEndpoints &= quint8(~endpointBit(endpoint));
    return true;
}

bool Ds2490Emulator::resetDevice()
{
    if (!m_plugged)
        return false;
    powerUp();
    return true;
}

// The bus line time grows by ms in both cases, since advance adds it before checking the clock. A
// virtual clock takes the time; otherwise the thread really sleeps. The emulator's clock moves
// without counting USB time, and due items are then settled.
void Ds2490Emulator::sleep(int ms)
{
    if (ms <= 0)
        return;
    if (!m_bus->advance(ms))
        QThread::msleep(ulong(ms));
    m_nowUs += ms * 1000.0;
    settle();
}
