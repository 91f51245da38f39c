#pragma once

#include "sim/SimBus.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>

/// The DS2480B serial 1-Wire line driver, as its data sheet describes it, driving a simulated
/// bus: command, data and check modes with the doubling of E3h in data mode, configuration
/// parameters (baud rate, strong pull-up duration, flexible timing), reset with presence codes,
/// single bits with strong pull-up after the slot, the search accelerator, pulses ended by F1h
/// and the armed pull-up after data bytes. Illegal commands are ignored silently; the first byte
/// after power-on (or a master reset) only calibrates the timing. The reset answer carries the
/// chip revision (3 for a DS2480B; older DS2480 parts and chips that emulate one report others).
///
/// Every single-bit command is answered at once. Outside a ROM search the simulated chips work
/// byte by byte: eight slots the host sends in one write reach them as one byte and are answered
/// with its bits; a slot sent on its own inside a byte is answered with the level written, and
/// its byte reaches the chips with its eighth slot.
///
/// Responses go to the sink with the baud rate they are sent at. Beside the bus's line time the
/// emulator counts serial time: 10 bit times per byte at the current rate, in both directions.
/// Protocol mistakes a real chip would punish (a 12 V pulse, a byte at the wrong baud rate, an
/// infinite pull-up armed in data mode) are recorded as violations.
class Ds2480bEmulator
{
public:
    using Sink = std::function<void(char byte, int baud)>;

    Ds2480bEmulator(std::shared_ptr<SimBus> bus, Sink sink);

    SimBus& bus() { return *m_bus; }

    /// Bytes from the host as one write, sent at `hostBaud`; a byte at another rate than the
    /// chip's is garbled and lost.
    void receive(const QByteArray& bytes, int hostBaud);
    void receive(quint8 byte, int hostBaud) { receive(QByteArray(1, char(byte)), hostBaud); }
    /// The chip revision in bits 4..2 of the reset answer (0..7).
    void setRevision(int revision) { m_revision = quint8(revision & 7); }
    int revision() const { return m_revision; }
    /// Power-on or master reset (a break): defaults back, waiting for the calibration byte.
    void masterReset();

    /// The chip's serial rate now, in bit/s.
    int baud() const;
    bool pullupOn() const { return m_pulse != Pulse::None; }

    double serialTimeUs() const { return m_serialUs; }
    void resetSerialTime() { m_serialUs = 0.0; }
    const QStringList& violations() const { return m_recordedViolations; }

private:
    enum class Mode { Inactive, Command, Data, Check };
    enum class Pulse { None, AfterBit, Commanded };

    void receiveByte(quint8 byte);
    void command(quint8 byte);
    void configuration(quint8 byte);
    void singleBit(quint8 byte);
    /// Takes the seven bit commands that complete a byte from the rest of the host's write;
    /// empty when they are not all there.
    QByteArray takeRestOfByte();
    void reset();
    void pulseCommand(quint8 byte);
    void endPulse();
    void dataByte(quint8 byte);
    quint8 searchByte(quint8 path);
    void send(quint8 byte);
    bool overdrive() const { return m_speed == 2; }
    void countByte() { m_serialUs += 10.0 * 1e6 / baud(); }

    std::shared_ptr<SimBus> m_bus;
    Sink m_sink;
    Mode m_mode = Mode::Inactive;
    int m_speed = 0;
    /// Configuration value codes by parameter code (1..7).
    quint8 m_config[8] = {};
    bool m_accelerator = false;
    bool m_armed = false;
    Pulse m_pulse = Pulse::None;
    quint8 m_pulseResponse = 0;
    /// Single-bit commands of a byte already answered one by one, waiting for the eighth.
    QByteArray m_pendingBits;
    /// The host's write being worked through, and the position in it.
    QByteArray m_input;
    int m_inputPosition = 0;
    quint8 m_revision = 3;
    double m_serialUs = 0.0;
    QStringList m_recordedViolations;
};
