#include "sim/Ds2480bEmulator.h"

namespace {

// Reserved codes (data sheet, "Device operation").
constexpr quint8 dataModeCode = 0xE1;
constexpr quint8 commandModeCode = 0xE3;
constexpr quint8 pulseTerminationCode = 0xF1;

// Configuration parameter codes (bits 6..4 of a configuration command).
constexpr int spudParameter = 3;
constexpr int baudParameter = 7;
constexpr quint8 infiniteDuration = 7;

constexpr int baudRates[] = {9600, 19200, 57600, 115200};

bool isBitCommand(quint8 byte)
{
    return (byte & 0xE1) == 0x81;
}

quint8 bitAnswer(quint8 command, bool read)
{
    return quint8((command & 0xFC) | (read ? 0x03 : 0x00));
}

/// The byte eight bit commands write, first slot least significant.
quint8 slotsValue(const QByteArray& slots)
{
    quint8 value = 0;
    for (int bit = 0; bit < 8; ++bit)
        value |= quint8((quint8(slots.at(bit)) >> 4) & 1) << bit;
    return value;
}

// Reset response: bits 7..6 set, bits 4..2 the chip revision, bits 1..0 the presence code.
constexpr quint8 resetResponse = 0xC0;
constexpr quint8 presenceShort = 0x00;
constexpr quint8 presenceFound = 0x01;
constexpr quint8 presenceNone = 0x03;

} // namespace

Ds2480bEmulator::Ds2480bEmulator(std::shared_ptr<SimBus> bus, Sink sink)
    : m_bus(std::move(bus))
    , m_sink(std::move(sink))
{
    masterReset();
}

void Ds2480bEmulator::masterReset()
{
    m_mode = Mode::Inactive;
    m_speed = 0;
    m_accelerator = false;
    m_armed = false;
    m_pulse = Pulse::None;
    m_pendingBits.clear();
    for (quint8& value : m_config)
        value = 0;
    m_config[2] = 4; // 12 V pulse 512 us
    m_config[spudParameter] = 4; // strong pull-up 524 ms
}

int Ds2480bEmulator::baud() const
{
    return baudRates[m_config[baudParameter] & 3];
}

void Ds2480bEmulator::send(quint8 byte)
{
    countByte();
    m_sink(char(byte), baud());
}

void Ds2480bEmulator::receive(const QByteArray& bytes, int hostBaud)
{
    m_input = bytes;
    for (m_inputPosition = 0; m_inputPosition < m_input.size();) {
        const quint8 byte = quint8(m_input.at(m_inputPosition++));
        countByte();
        if (hostBaud != baud()) {
            m_recordedViolations << QStringLiteral("byte %1 at %2 bit/s while the chip runs at %3")
                                        .arg(byte, 2, 16, QLatin1Char('0'))
                                        .arg(hostBaud)
                                        .arg(baud());
            continue;
        }
        receiveByte(byte);
    }
    m_input.clear();
}

void Ds2480bEmulator::receiveByte(quint8 byte)
{
    // Any byte ends a pull-up; F1h is the one meant for it.
    if (m_pulse != Pulse::None) {
        endPulse();
        if (byte == pulseTerminationCode)
            return;
        m_recordedViolations
            << QStringLiteral("byte %1 sent during a strong pull-up").arg(byte, 2, 16, QLatin1Char('0'));
    }
    switch (m_mode) {
    case Mode::Inactive:
        // The calibration byte: no 1-Wire activity, no response.
        m_mode = Mode::Command;
        return;
    case Mode::Command:
        command(byte);
        return;
    case Mode::Data:
        if (byte == commandModeCode)
            m_mode = Mode::Check;
        else
            dataByte(byte);
        return;
    case Mode::Check:
        // E3h E3h is one data byte E3h; E3h and anything else is a command.
        if (byte == commandModeCode) {
            m_mode = Mode::Data;
            dataByte(byte);
        } else {
            m_mode = Mode::Command;
            command(byte);
        }
        return;
    }
}

void Ds2480bEmulator::command(quint8 byte)
{
    // Slots of a byte left unfinished never reach the chips as a byte.
    if (!isBitCommand(byte))
        m_pendingBits.clear();
    if (byte == dataModeCode) {
        m_mode = Mode::Data;
        return;
    }
    if (byte == commandModeCode || byte == pulseTerminationCode)
        return;
    if ((byte & 0x01) == 0)
        return; // illegal: silent
    if ((byte & 0x80) == 0) {
        configuration(byte);
        return;
    }
    m_speed = (byte >> 2) & 3;
    if (m_speed == 3)
        m_speed = 0;
    switch ((byte >> 5) & 3) {
    case 0:
        singleBit(byte);
        return;
    case 1:
        m_accelerator = (byte & 0x10) != 0;
        return;
    case 2:
        reset();
        return;
    default:
        pulseCommand(byte);
        return;
    }
}

void Ds2480bEmulator::configuration(quint8 byte)
{
    const int parameter = (byte >> 4) & 7;
    if (parameter == 0) {
        const int read = (byte >> 1) & 7;
        send(quint8(m_config[read] << 1));
        return;
    }
    const quint8 value = (byte >> 1) & 7;
    if (parameter == baudParameter && (value & 4))
        m_recordedViolations << QStringLiteral("inverted receive line selected");
    m_config[parameter] = value;
    // The answer to a baud change already comes at the new rate.
    send(byte & 0xFE);
}

void Ds2480bEmulator::singleBit(quint8 byte)
{
    const bool wholeByteWanted = !m_bus->exchangesBits() && m_pendingBits.isEmpty() && !(byte & 0x02);
    const QByteArray rest = wholeByteWanted ? takeRestOfByte() : QByteArray();
    if (!rest.isEmpty()) {
        // The eight slots of a byte in one write: the chips answer the byte.
        const QByteArray slots = char(byte) + rest;
        byte = quint8(rest.back());
        const quint8 read = m_bus->touchByte(slotsValue(slots), overdrive(), byte & 0x02);
        for (int bit = 0; bit < 8; ++bit)
            send(bitAnswer(quint8(slots.at(bit)), (read >> bit) & 1));
    } else if (m_bus->exchangesBits() && m_pendingBits.isEmpty()) {
        send(bitAnswer(byte, m_bus->touchBit(byte & 0x10, overdrive())));
    } else {
        // A slot on its own: the level written; the chips take its byte with the eighth slot.
        send(bitAnswer(byte, byte & 0x10));
        m_pendingBits.append(char(byte));
        if (m_pendingBits.size() == 8) {
            m_bus->touchByte(slotsValue(m_pendingBits), overdrive(), byte & 0x02);
            m_pendingBits.clear();
        }
    }
    if (byte & 0x02) {
        m_pulse = m_config[spudParameter] == infiniteDuration ? Pulse::AfterBit : Pulse::None;
        m_pulseResponse = quint8(0xEC | (byte & 0x10 ? 0x03 : 0x00));
    }
}

QByteArray Ds2480bEmulator::takeRestOfByte()
{
    if (m_input.size() - m_inputPosition < 7)
        return QByteArray();
    const QByteArray rest = m_input.mid(m_inputPosition, 7);
    // Only the last slot may have the pull-up after it: any byte ends a pull-up.
    for (int i = 0; i < 7; ++i)
        if (!isBitCommand(quint8(rest.at(i))) || (i < 6 && (rest.at(i) & 0x02)))
            return QByteArray();
    m_inputPosition += 7;
    for (int i = 0; i < 7; ++i)
        countByte();
    return rest;
}

void Ds2480bEmulator::reset()
{
    quint8 presence = presenceNone;
    switch (m_bus->reset(overdrive())) {
    case SimBus::Presence::Present:
        presence = presenceFound;
        break;
    case SimBus::Presence::Short:
        presence = presenceShort;
        break;
    case SimBus::Presence::None:
        break;
    }
    send(quint8(resetResponse | (m_revision << 2) | presence));
}

void Ds2480bEmulator::pulseCommand(quint8 byte)
{
    if ((byte & 0x0C) != 0x0C)
        return; // illegal: silent
    if (byte & 0x10)
        m_recordedViolations << QStringLiteral("12 V programming pulse on a bus without EPROM");
    m_armed = byte & 0x02;
    m_pulseResponse = quint8(byte & 0xFC);
    if (m_config[spudParameter] == infiniteDuration)
        m_pulse = Pulse::Commanded;
    else
        send(m_pulseResponse);
}

void Ds2480bEmulator::endPulse()
{
    m_pulse = Pulse::None;
    send(m_pulseResponse);
}

void Ds2480bEmulator::dataByte(quint8 byte)
{
    if (m_accelerator) {
        send(searchByte(byte));
        return;
    }
    const quint8 read = m_bus->touchByte(byte, overdrive(), m_armed);
    send(read);
    if (m_armed) {
        if (m_config[spudParameter] == infiniteDuration) {
            m_recordedViolations << QStringLiteral("infinite strong pull-up armed in data mode");
            m_mode = Mode::Inactive;
            return;
        }
        // The armed pull-up ends by itself and is reported by one more byte.
        send(read & 0x80 ? 0xF6 : 0x76);
    }
}

quint8 Ds2480bEmulator::searchByte(quint8 path)
{
    // Four ROM bits per byte: the host's direction sits in the odd bits; the answer carries the
    // discrepancy flag in the even and the direction taken in the odd bits.
    quint8 answer = 0;
    for (int n = 0; n < 4; ++n) {
        const bool wanted = (path >> (2 * n + 1)) & 1;
        const int idBit = m_bus->touchBit(true, overdrive());
        const int complementBit = m_bus->touchBit(true, overdrive());
        bool direction = wanted;
        bool discrepancy = true;
        if (idBit != complementBit) {
            direction = idBit;
            discrepancy = false;
        } else if (idBit) {
            direction = true; // nobody answered
        }
        m_bus->touchBit(direction, overdrive());
        answer |= quint8((discrepancy ? 1 : 0) << (2 * n)) | quint8((direction ? 1 : 0) << (2 * n + 1));
    }
    return answer;
}
