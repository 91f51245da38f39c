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
constexpr quint8 resultNoPresence = 0x01;
constexpr quint8 resultShort = 0x02;
constexpr int statusSize = 16;
constexpr int maxResults = 16;

quint8 endpointBit(quint8 endpoint)
{
    return quint8(1u << (endpoint & 0x0F));
}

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

Ds2490Emulator::Ds2490Emulator(std::shared_ptr<SimBus> bus)
    : bus_(std::move(bus))
{
    powerUp();
}

void Ds2490Emulator::powerUp()
{
    pulseEnable = 0;
    speedChangeEnable = false;
    speed = 0;
    pullupDuration = 0x20; // 512 ms
    std::fill(std::begin(modeRegisters), std::end(modeRegisters), quint8(0));
    ep2.clear();
    ep3.clear();
    results.clear();
    pullup = false;
    halted = false;
    haltedEndpoints = 0;
}

void Ds2490Emulator::plugIn()
{
    plugged = true;
    powerUp();
}

UsbTransport::Result Ds2490Emulator::fault(quint8 endpoint, int timeoutMs)
{
    if (!plugged)
        return Result::Gone;
    if (haltedEndpoints & endpointBit(endpoint))
        return Result::Stall;
    if (stallPending == endpoint) {
        stallPending = -1;
        if (endpoint != 0)
            haltedEndpoints |= endpointBit(endpoint);
        return Result::Stall;
    }
    if (timeoutPending == endpoint) {
        timeoutPending = -1;
        usbUs += timeoutMs * 1000.0;
        return Result::Timeout;
    }
    return Result::Done;
}

UsbTransport::Result Ds2490Emulator::control(quint8 request, quint16 value, quint16 index, int timeoutMs)
{
    usbUs += 1000.0;
    const Result injected = fault(0, timeoutMs);
    if (injected != Result::Done)
        return injected;
    switch (request) {
    case controlRequest: controlCommand(value); break;
    case modeRequest: modeCommand(value, index); break;
    case communicationRequest: communicationCommand(value, index); break;
    default: return Result::Stall;
    }
    return Result::Done;
}

void Ds2490Emulator::controlCommand(quint16 value)
{
    switch (value) {
    case resetDeviceCommand: powerUp(); break;
    case resumeCommand: halted = false; break;
    case haltWhenIdleCommand:
    case haltWhenDoneCommand:
        // Halting ends a strong pull-up that is held.
        pullup = false;
        halted = true;
        break;
    case flushEp3Command: ep3.clear(); break;
    case flushEp2Command: ep2.clear(); break;
    default: break;
    }
}

void Ds2490Emulator::modeCommand(quint16 code, quint16 value)
{
    if (code >= 8) {
        violation(QStringLiteral("mode command %1 does not exist").arg(code));
        return;
    }
    modeRegisters[code] = quint8(value);
    switch (code) {
    case 0:
        pulseEnable = quint8(value);
        if (value & 0x01)
            violation(QStringLiteral("12 V programming pulse enabled on a logger line"));
        break;
    case 1: speedChangeEnable = value != 0; break;
    case 2:
        if (value <= 2)
            speed = quint8(value);
        break;
    case 3: pullupDuration = quint8(value); break;
    default: break;
    }
}

void Ds2490Emulator::communicationCommand(quint16 value, quint16 index)
{
    if (!(value & flagImmediate)) {
        violation(QStringLiteral("command %1 without immediate execution").arg(value, 4, 16, QLatin1Char('0')));
        return;
    }
    if (halted) {
        violation(QStringLiteral("command while halted"));
        return;
    }
    // A new command ends a pull-up of the previous one.
    pullup = false;
    const bool strongPullup = (value & flagPullup) && (pulseEnable & 0x02);
    switch (value & baseMask) {
    case setDuration:
        if (!(value & flagD))
            pullupDuration = quint8(index);
        break;
    case bitIo:
        toEp3(QByteArray(1, char(bus_->touchBit(value & flagD, overdrive()))));
        pullup = strongPullup;
        break;
    case oneWireResetCode: oneWireReset(value, index); break;
    case byteIo:
        toEp3(QByteArray(1, char(bus_->touchByte(quint8(index), overdrive(), strongPullup))));
        pullup = strongPullup;
        break;
    case blockIo: {
        if (value & flagReset)
            bus_->reset(overdrive());
        const int length = qMin(int(index), ep2.size());
        if (length < int(index))
            violation(QStringLiteral("block of %1 bytes with %2 in the buffer").arg(index).arg(ep2.size()));
        QByteArray read;
        for (int i = 0; i < length; ++i)
            read.append(char(bus_->touchByte(quint8(ep2[i]), overdrive(), strongPullup && i == length - 1)));
        ep2.remove(0, length);
        toEp3(read);
        pullup = strongPullup;
        break;
    }
    case searchAccess: search(value, index); break;
    default:
        violation(QStringLiteral("communication command %1 not emulated").arg(value, 4, 16, QLatin1Char('0')));
        break;
    }
    // A pull-up of finite length is over once its time has passed.
    if (pullup && pullupDuration != 0) {
        bus_->advance(pullupDuration * 16);
        pullup = false;
    }
}

void Ds2490Emulator::oneWireReset(quint16 value, quint16 index)
{
    if ((value & flagD) && speedChangeEnable && index <= 2)
        speed = quint8(index);
    const SimBus::Presence presence = bus_->reset(overdrive());
    if (presence == SimBus::Presence::Present) {
        if (value & flagNotify)
            results.append(char(0x00));
        return;
    }
    results.append(char(presence == SimBus::Presence::None ? resultNoPresence : resultShort));
}

bool Ds2490Emulator::searchPass(quint8 command, const QByteArray& path, QByteArray* rom, QByteArray* discrepancies)
{
    if (bus_->reset(overdrive()) != SimBus::Presence::Present)
        return false;
    bus_->touchByte(command, overdrive(), false);
    *rom = QByteArray(8, 0);
    *discrepancies = QByteArray(8, 0);
    for (int bit = 0; bit < 64; ++bit) {
        const bool idBit = bus_->touchBit(true, overdrive());
        const bool complement = bus_->touchBit(true, overdrive());
        if (idBit && complement)
            return false;
        const bool differ = !idBit && !complement;
        const bool direction = differ ? bitOf(path, bit) : idBit;
        setBit(*discrepancies, bit, differ);
        setBit(*rom, bit, direction);
        bus_->touchBit(direction, overdrive());
    }
    return true;
}

void Ds2490Emulator::search(quint16 value, quint16 index)
{
    const quint8 command = quint8(index & 0xFF);
    int wanted = index >> 8;
    if (ep2.size() < 8) {
        violation(QStringLiteral("search without an 8-byte start path"));
        return;
    }
    QByteArray path = ep2.left(8);
    ep2.remove(0, 8);
    // 0 ROMs wanted: as many as the buffer takes with room for the discrepancy bytes.
    if (wanted == 0)
        wanted = fifoSize / 8 - 1;
    QByteArray found;
    QByteArray rom;
    QByteArray discrepancies;
    for (int count = 0; count < wanted; ++count) {
        if (!searchPass(command, path, &rom, &discrepancies)) {
            results.append(char(resultNoPresence));
            break;
        }
        found.append(rom);
        // The next path: the highest bit where the 0 branch was taken turns to 1.
        int next = -1;
        for (int bit = 63; bit >= 0 && next < 0; --bit)
            if (bitOf(discrepancies, bit) && !bitOf(rom, bit))
                next = bit;
        if (next < 0)
            break;
        if (count == wanted - 1) {
            if (value & flagDiscrepancy)
                found.append(discrepancies);
            break;
        }
        path = rom;
        setBit(path, next, true);
        for (int bit = next + 1; bit < 64; ++bit)
            setBit(path, bit, false);
    }
    toEp3(found);
}

void Ds2490Emulator::toEp3(const QByteArray& bytes)
{
    const int room = fifoSize - ep3.size();
    if (bytes.size() > room)
        violation(QStringLiteral("%1 bytes lost: the EP3 buffer is full").arg(bytes.size() - room));
    ep3.append(bytes.left(room));
}

UsbTransport::Result Ds2490Emulator::bulkOut(const QByteArray& data, int timeoutMs)
{
    usbUs += packets(data.size()) * 1000.0;
    const Result injected = fault(BulkOut, timeoutMs);
    if (injected != Result::Done)
        return injected;
    if (ep2.size() + data.size() > fifoSize) {
        // The FIFO never takes more; the host would wait for room until its timeout.
        usbUs += timeoutMs * 1000.0;
        return Result::Timeout;
    }
    ep2.append(data);
    return Result::Done;
}

UsbTransport::Result Ds2490Emulator::bulkIn(int maxLength, int timeoutMs, QByteArray* data)
{
    data->clear();
    const Result injected = fault(BulkIn, timeoutMs);
    if (injected != Result::Done) {
        usbUs += 1000.0;
        return injected;
    }
    if (ep3.isEmpty()) {
        usbUs += timeoutMs * 1000.0;
        return Result::Timeout;
    }
    usbUs += packets(qMin(maxLength, ep3.size())) * 1000.0;
    if (maxLength < ep3.size()) {
        // A request shorter than what is waiting fails and the buffer is flushed.
        ep3.clear();
        return Result::Stall;
    }
    *data = ep3;
    ep3.clear();
    return Result::Done;
}

UsbTransport::Result Ds2490Emulator::interruptIn(int maxLength, int timeoutMs, QByteArray* data)
{
    data->clear();
    usbUs += 1000.0;
    const Result injected = fault(InterruptIn, timeoutMs);
    if (injected != Result::Done)
        return injected;
    QByteArray status(statusSize, 0);
    status[0] = char(((pulseEnable & 0x02) ? 0x01 : 0x00) | (speedChangeEnable ? 0x04 : 0x00));
    status[1] = char(speed);
    status[2] = char(pullupDuration);
    status[3] = char(modeRegisters[5]);
    status[4] = char(modeRegisters[4]);
    status[5] = char(modeRegisters[6]);
    status[6] = char(modeRegisters[7]);
    // A held pull-up keeps the command running: IDLE comes back once it is halted.
    status[8] = char((pullup ? statusPullupActive : statusIdle) | (halted ? statusHalt : 0));
    status[12] = char(ep2.size());
    status[13] = char(ep3.size());
    status.append(results.left(maxResults));
    results.clear();
    *data = status.left(maxLength);
    return Result::Done;
}

bool Ds2490Emulator::clearHalt(Endpoint endpoint)
{
    if (!plugged)
        return false;
    haltedEndpoints &= quint8(~endpointBit(endpoint));
    return true;
}

bool Ds2490Emulator::resetDevice()
{
    if (!plugged)
        return false;
    powerUp();
    return true;
}

void Ds2490Emulator::sleep(int ms)
{
    if (!bus_->advance(ms) && ms > 0)
        QThread::msleep(ulong(ms));
}
