#include "usb/Ds2490Adapter.h"

// Not yet checked on a real DS2490, and so kept to these choices (the emulator follows them,
// and its modes the other readings):
// - while a strong pull-up of infinite duration is held the chip is not IDLE, so the byte before
//   it is read once EP3 holds it; halt + resume end the pull-up, repeated until SPUA clears;
// - a search command asks for one ROM (high byte of the index), as owfs does (the kernel asks
//   for many and reads EP3 while it fills), with the SM bit set (search only) and discrepancy
//   information: 8 bytes come back, and 8 more when more devices remain;
// - the search is not relied on to leave a device selected: selection is reset + Match ROM;
// - the overdrive and strong accesses use block I/O of 55h/69h and the ROM rather than MATCH
//   ACCESS, whose parameter byte order is not confirmed;
// - the reset asks for its result (NTF); when the first idle status has none, one more packet
//   is read, and none there either counts as a presence;
// - a device reset shows as status bytes 0 and 2 differing from their values read back after
//   set-up; the bit layout of byte 0 is not relied on;
// - a bulk-in asks for exactly the bytes the status shows waiting, so the rule that a shorter
//   request flushes the buffer never applies.

namespace {

// Vendor requests and the command words used (IM set: execute at once).
constexpr quint8 controlRequest = 0x00;
constexpr quint8 communicationRequest = 0x01;
constexpr quint8 modeRequest = 0x02;

constexpr quint16 resetDeviceCommand = 0x0000;
constexpr quint16 resumeCommand = 0x0002;
constexpr quint16 haltWhenIdleCommand = 0x0003;

constexpr quint16 modePulseEnable = 0;
constexpr quint16 modeSpeedChange = 1;
constexpr quint16 modeSpeed = 2;
constexpr quint16 pulseEnableStrongPullup = 0x02;
constexpr quint16 speedRegular = 0;
constexpr quint16 speedOverdrive = 2;

constexpr quint16 setPullupDuration = 0x0013;
constexpr quint16 pullupDurationInfinite = 0x0000;
constexpr quint16 resetWithResult = 0x0443;
constexpr quint16 bitIo = 0x0021;
constexpr quint16 bitValueOne = 0x0008;
constexpr quint16 byteIo = 0x0053;
constexpr quint16 flagPullup = 0x1000;
constexpr quint16 blockIo = 0x0075;
// Search access with reset first, search only (SM) and discrepancy information (RTS); one ROM
// wanted, in the high byte of the index.
constexpr quint16 searchWithReset = 0x49FD;
constexpr quint16 searchOneRom = 1 << 8;
constexpr quint8 searchRomCommand = 0xF0;
constexpr quint8 conditionalSearchCommand = 0xEC;

constexpr quint8 statusPullupActive = 0x01;
constexpr quint8 statusIdle = 0x20;
constexpr quint8 statusEp0f = 0x80;
constexpr quint8 resultNoPresence = 0x01;
constexpr quint8 resultShort = 0x02;
constexpr quint8 resultNewDevice = 0xA5;

constexpr int statusPacketSize = 32;
constexpr int statusHeaderSize = 16;
constexpr int blockSize = 64;
// The deadline of one operation on the transport's clock.
constexpr int operationMs = 1000;

bool hasResult(const QByteArray& results)
{
    for (char result : results)
        if (quint8(result) != resultNewDevice)
            return true;
    return false;
}

bool romBit(const std::array<quint8, 8>& rom, int bit)
{
    return (rom[size_t(bit / 8)] >> (bit % 8)) & 1;
}

} // namespace

Ds2490Adapter::Ds2490Adapter(std::unique_ptr<UsbTransport> transport, const QString& name)
    : m_transport(std::move(transport))
    , m_name(name)
{ }

Ds2490Adapter::~Ds2490Adapter()
{
    if (m_pullupOn)
        endPullup();
}

QString Ds2490Adapter::description() const
{
    return QStringLiteral("DS2490, %1").arg(m_name);
}

bool Ds2490Adapter::setup()
{
    m_ready = false;
    m_pullupArmed = false;
    m_pullupOn = false;
    const UsbTransport::Result result = m_transport->control(controlRequest, resetDeviceCommand, 0, m_timeoutMs);
    m_ready = result == UsbTransport::Result::Done ? applyModes() : failed(result, UsbTransport::InterruptIn);
    return m_ready;
}

bool Ds2490Adapter::applyModes()
{
    const quint16 wantedSpeed = m_speed == Speed::Overdrive ? speedOverdrive : speedRegular;
    const struct
    {
        quint8 request;
        quint16 value;
        quint16 index;
    } steps[] = {{modeRequest, modePulseEnable, pulseEnableStrongPullup},
                 {modeRequest, modeSpeedChange, 1},
                 {modeRequest, modeSpeed, wantedSpeed},
                 {communicationRequest, setPullupDuration, pullupDurationInfinite}};
    for (const auto& step : steps) {
        const UsbTransport::Result result = m_transport->control(step.request, step.value, step.index, m_timeoutMs);
        if (result != UsbTransport::Result::Done)
            return failed(result, UsbTransport::InterruptIn);
    }
    Status status;
    if (!waitFor(true, 0, operationMs, &status))
        return false;
    m_appliedModeBytes = status.modeBytes;
    return true;
}

bool Ds2490Adapter::failed(UsbTransport::Result result, UsbTransport::Endpoint endpoint)
{
    setStatus(result == UsbTransport::Result::Gone ? OneWireAdapter::Status::AdapterGone
                                                   : OneWireAdapter::Status::Timeout);
    m_pullupOn = false;
    m_pullupArmed = false;
    if (result == UsbTransport::Result::Gone || m_recovering)
        return false;
    // Back to a known state: halt cleared, device reset (modes to power-up defaults), modes again.
    m_recovering = true;
    if (result == UsbTransport::Result::Stall)
        m_transport->clearHalt(endpoint);
    if (m_transport->control(controlRequest, resetDeviceCommand, 0, m_timeoutMs) != UsbTransport::Result::Done)
        m_transport->resetDevice();
    const OneWireAdapter::Status why = status();
    m_ready = applyModes();
    setStatus(why);
    m_recovering = false;
    return false;
}

bool Ds2490Adapter::readStatus(Status* status)
{
    QByteArray packet;
    const UsbTransport::Result result = m_transport->interruptIn(statusPacketSize, m_timeoutMs, &packet);
    if (result != UsbTransport::Result::Done)
        return failed(result, UsbTransport::InterruptIn);
    if (packet.size() < statusHeaderSize)
        return failed(UsbTransport::Result::Timeout, UsbTransport::InterruptIn);
    status->flags = quint8(packet[8]);
    status->ep3Bytes = quint8(packet[13]);
    status->results.append(packet.mid(statusHeaderSize));
    status->modeBytes = QByteArray(1, packet[0]) + packet[2];
    if (m_recovering)
        return true;
    // The device was reset under us (modes back to power-up), or it aborted a command: what it
    // was doing is lost.
    if ((m_ready && status->modeBytes != m_appliedModeBytes) || (status->flags & statusEp0f))
        return failed(UsbTransport::Result::Timeout, UsbTransport::InterruptIn);
    return true;
}

bool Ds2490Adapter::waitFor(bool idle, int ep3Bytes, int deadlineMs, Status* status)
{
    const qint64 deadline = m_transport->clockMs() + deadlineMs;
    do {
        if (!readStatus(status))
            return false;
        if ((!idle || (status->flags & statusIdle)) && status->ep3Bytes >= ep3Bytes)
            return true;
    } while (m_transport->clockMs() <= deadline);
    return failed(UsbTransport::Result::Timeout, UsbTransport::InterruptIn);
}

bool Ds2490Adapter::communicate(quint16 command, quint16 parameter)
{
    if (m_pullupOn && !endPullup())
        return false;
    const UsbTransport::Result result = m_transport->control(communicationRequest, command, parameter, m_timeoutMs);
    return result == UsbTransport::Result::Done || failed(result, UsbTransport::InterruptIn);
}

bool Ds2490Adapter::readData(int count, int deadlineMs, QByteArray* data)
{
    // Asking for no fewer bytes than will come keeps clear of the rule that a shorter request
    // flushes the buffer.
    data->clear();
    const qint64 deadline = m_transport->clockMs() + deadlineMs;
    while (data->size() < count) {
        QByteArray part;
        const UsbTransport::Result result = m_transport->bulkIn(count - data->size(), m_timeoutMs, &part);
        if (result != UsbTransport::Result::Done)
            return failed(result, UsbTransport::BulkIn);
        if (part.size() > count - data->size() || (part.isEmpty() && m_transport->clockMs() > deadline))
            return failed(UsbTransport::Result::Timeout, UsbTransport::BulkIn);
        data->append(part);
    }
    return true;
}

bool Ds2490Adapter::commandAndRead(quint16 command, quint16 parameter, int count, bool idle, QByteArray* data)
{
    Status status;
    return communicate(command, parameter) && waitFor(idle, count, operationMs, &status)
        && readData(count, operationMs, data);
}

OneWireAdapter::ResetResult Ds2490Adapter::reset()
{
    Status status;
    if (!communicate(resetWithResult, 0) || !waitFor(true, 0, operationMs, &status))
        return ResetResult::Failed;
    // The result may come in a later packet than the first idle one.
    if (!hasResult(status.results) && !readStatus(&status))
        return ResetResult::Failed;
    for (char result : status.results) {
        if (quint8(result) == resultNewDevice)
            continue;
        if (quint8(result) & resultShort)
            return resetFailed(ResetResult::Short);
        if (quint8(result) & resultNoPresence)
            return resetFailed(ResetResult::NoPresence);
    }
    return ResetResult::Presence;
}

int Ds2490Adapter::touchBit(bool bit)
{
    QByteArray data;
    if (!commandAndRead(quint16(bitIo | (bit ? bitValueOne : 0)), 0, 1, true, &data))
        return -1;
    return quint8(data[0]) & 1;
}

int Ds2490Adapter::touchByte(quint8 byte)
{
    const bool withPullup = m_pullupArmed;
    // The held pull-up keeps the chip busy until it is halted: the byte is read without IDLE.
    QByteArray data;
    if (!commandAndRead(quint16(byteIo | (withPullup ? flagPullup : 0)), byte, 1, !withPullup, &data))
        return -1;
    m_pullupArmed = false;
    m_pullupOn = withPullup;
    return quint8(data[0]);
}

QByteArray Ds2490Adapter::touchBlock(const QByteArray& bytes)
{
    if (m_pullupArmed)
        return OneWireAdapter::touchBlock(bytes);
    if (!endHeldPullup())
        return QByteArray();
    QByteArray answer;
    answer.reserve(bytes.size());
    for (int at = 0; at < bytes.size(); at += blockSize) {
        const QByteArray chunk = bytes.mid(at, blockSize);
        const UsbTransport::Result result = m_transport->bulkOut(chunk, m_timeoutMs);
        if (result != UsbTransport::Result::Done) {
            failed(result, UsbTransport::BulkOut);
            return QByteArray();
        }
        QByteArray data;
        if (!commandAndRead(blockIo, quint16(chunk.size()), chunk.size(), true, &data))
            return QByteArray();
        answer.append(data);
    }
    return answer;
}

bool Ds2490Adapter::searchStep(SearchState& state, bool alarmOnly)
{
    if (state.lastDevice) {
        state = SearchState();
        return false;
    }
    // The start path: the previous ROM below the last discrepancy, 1 at it, 0 above.
    QByteArray path(8, 0);
    for (int bit = 0; bit < 64 && state.lastDiscrepancy > 0; ++bit) {
        const bool value = bit + 1 < state.lastDiscrepancy ? romBit(state.rom, bit) : bit + 1 == state.lastDiscrepancy;
        if (value)
            path[bit / 8] = char(quint8(path[bit / 8]) | (1u << (bit % 8)));
    }
    if (!endHeldPullup()) {
        state = SearchState();
        return false;
    }
    const UsbTransport::Result sent = m_transport->bulkOut(path, m_timeoutMs);
    Status status;
    QByteArray data;
    const bool searched = (sent == UsbTransport::Result::Done || failed(sent, UsbTransport::BulkOut))
        && communicate(searchWithReset,
                       quint16(searchOneRom | (alarmOnly ? conditionalSearchCommand : searchRomCommand)))
        && waitFor(true, 0, operationMs, &status);
    // The ROM, and its discrepancies when more devices remain.
    const bool expected = status.ep3Bytes == 8 || status.ep3Bytes == 16;
    if (searched && expected && readData(status.ep3Bytes, operationMs, &data)) {
        for (int byte = 0; byte < 8; ++byte)
            state.rom[size_t(byte)] = quint8(data[byte]);
        // The next to follow is the highest discrepancy where this pass took the 0 branch.
        state.lastDiscrepancy = 0;
        for (int bit = 63; bit >= 0 && data.size() == 16 && state.lastDiscrepancy == 0; --bit) {
            const bool discrepancy = (quint8(data[8 + bit / 8]) >> (bit % 8)) & 1;
            if (discrepancy && !romBit(state.rom, bit))
                state.lastDiscrepancy = bit + 1;
        }
        state.lastDevice = state.lastDiscrepancy == 0;
        return true;
    }
    if (searched && !expected) {
        // No device answered (or an unexpected count, drained so the next command starts clean).
        if (status.ep3Bytes > 0)
            readData(status.ep3Bytes, operationMs, &data);
        setStatus(OneWireAdapter::Status::NoPresence);
    }
    state = SearchState();
    return false;
}

void Ds2490Adapter::setSpeed(Speed speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    const UsbTransport::Result result = m_transport->control(
        modeRequest, modeSpeed, speed == Speed::Overdrive ? speedOverdrive : speedRegular, m_timeoutMs);
    if (result != UsbTransport::Result::Done)
        failed(result, UsbTransport::InterruptIn);
}

void Ds2490Adapter::setStrongPullup(bool on)
{
    m_pullupArmed = on;
    if (!on && m_pullupOn)
        endPullup();
}

bool Ds2490Adapter::endPullup()
{
    m_pullupOn = false;
    // A halt the chip takes while still busy with the byte leaves the pull-up on: again until
    // the status shows it off.
    const qint64 deadline = m_transport->clockMs() + operationMs;
    do {
        for (quint16 command : {haltWhenIdleCommand, resumeCommand}) {
            const UsbTransport::Result result = m_transport->control(controlRequest, command, 0, m_timeoutMs);
            if (result != UsbTransport::Result::Done)
                return failed(result, UsbTransport::InterruptIn);
        }
        Status status;
        if (!readStatus(&status))
            return false;
        if (!(status.flags & statusPullupActive))
            return true;
    } while (m_transport->clockMs() <= deadline);
    return failed(UsbTransport::Result::Timeout, UsbTransport::InterruptIn);
}

void Ds2490Adapter::wait(int ms)
{
    m_transport->sleep(ms);
}
