#pragma once

#include "sim/SimChip.h"

#include <QByteArray>
#include <QDateTime>
#include <QVector>
#include <functional>

/// A DS1922L/T/E/F or DS1923 logger chip (family 0x41, DS2422 core) on the simulated line.
///
/// It holds the 12 KB memory (general-purpose pages, two register pages, the calibration
/// block and the 8 KB data log) and answers the function commands byte for byte: write and
/// read scratchpad, and, each followed by an 8-byte password, copy scratchpad (0x99), read
/// memory with CRC (0x69), clear memory (0x96), start mission (0xCC) and stop mission (0x33),
/// plus forced conversion (0x55). A wrong password while passwords are enabled makes the chip
/// go silent until the next reset. Register pages are read-only during a mission.
///
/// The real-time clock and the mission (start delay, start on temperature alarm, 8- or 16-bit
/// samples of one or two channels, rollover, alarm flags) run lazily on the line's clock:
/// catchUp() brings them up to the clock's time. Sensors are functions of the line time.
class Ds1922Chip : public SimChip
{
public:
    /// Physical value a sensor measures at a line time (ms since the epoch): °C or %RH.
    using Sensor = std::function<double(qint64 lineMs)>;

    static constexpr int memorySize = 0x3000;

    /// Configuration codes of the device configuration register (0x226).
    enum Configuration : quint8 {
        DS1923 = 0x20,
        DS1922L = 0x40,
        DS1922T = 0x60,
        DS1922E = 0x80,
        DS1922F = 0xC0,
    };

    /// A chip with `rom` (8 bytes), the given configuration code, an erased general-purpose
    /// memory, cleared mission memory, a running clock set to the local time of the line
    /// clock, passwords disabled, and constant sensors (20 °C, 50 %RH).
    Ds1922Chip(SimClock& clock, const QByteArray& rom, quint8 configuration);

    QByteArray rom() const override { return m_romBytes; }
    void reset() override;
    quint8 exchange(quint8 fromMaster, bool strongPullup) override;
    bool alarmSearchCondition() override;
    bool supportsResume() const override { return true; }
    void catchUp() override;

    // Hooks for scenarios and tests.

    /// The whole memory as a read command returns it (passwords read 00h, reserved FFh).
    QByteArray readableMemory();
    /// Stores bytes directly, bypassing every access rule (scenario and test setup).
    void poke(int address, const QByteArray& bytes);
    quint8 peek(int address) const { return quint8(m_memory.at(address)); }

    /// Writes the calibration block: up to ten 16-bit words (most significant byte first) at
    /// 0x240, the rest of the page 00h, its CRC-8 at 0x25F, and the copy of the page at 0x260.
    void setCalibration(const QVector<quint16>& words);
    /// Sets both passwords (8 bytes each) and the password control byte (AAh when enabled).
    void setPasswords(const QByteArray& readPassword, const QByteArray& fullPassword, bool enabled);
    void setTemperatureSensor(Sensor sensor) { m_temperatureSensor = std::move(sensor); }
    void setHumiditySensor(Sensor sensor) { m_humiditySensor = std::move(sensor); }

    /// Sets the real-time clock now to the digits of the local time at `instant`.
    void setChipTime(const QDateTime& instant);
    /// Sets it as if that was done at line time `lineMs` (which may lie in the past): from then
    /// on it has counted elapsed time.
    void setChipTime(const QDateTime& instant, qint64 lineMs);
    /// The instant the real-time clock stands for now (its digits read as local time).
    QDateTime chipTime();
    /// Starts or stops the clock's oscillator (the EOSC bit), as a register write would.
    void setOscillatorRunning(bool running);

    /// Starts a mission with the registers as they stand, as if the start command had come
    /// at line time `lineMs` (which may lie in the past); false when the chip would refuse.
    bool startMissionAt(qint64 lineMs);

    /// True after a forced conversion with the oscillator stopped: the chip no longer answers.
    bool isHung() const { return m_hung; }

private:
    enum class Phase {
        Command,
        WriteScratchpad,
        CopyScratchpad,
        ReadMemoryHeader,
        ReadMemory,
        PasswordCommand,
        ForcedConversion,
        AaLoop,
        Silent,
    };

    quint8 receive(quint8 fromMaster);
    quint8 transmit(quint8 fromMaster);
    void beginCommand(quint8 command);
    void writeScratchpadByte(quint8 byte);
    quint8 endStatus() const;
    void finishCopy();
    void finishReadMemoryHeader();
    void queueReadMemoryPage();
    void finishPasswordCommand();
    void goSilent(const QString& violation = QString());

    bool passwordsEnabled() const;
    bool isFullPassword(const QByteArray& password) const;
    bool isReadPassword(const QByteArray& password) const;
    bool missionInProgress() const;
    bool isWritable(int address) const;
    void storeRegister(int address, quint8 value);
    quint8 readByte(int address) const;

    void clearMemory();
    void stopMission();
    void forcedConversion();

    bool hasHumidity() const { return m_configuration == DS1923; }
    double temperatureOffset() const;
    qint64 intervalMs() const;
    int logCapacity() const;
    int humidityLogBase() const;
    void takeSample(qint64 lineMs);
    void skipUnkeptSamples(qint64 now);
    void waitForAlarm(qint64 lineMs);
    quint16 convertTemperature(double celsius, bool sixteenBit) const;
    quint16 convertHumidity(double percent, bool sixteenBit) const;
    bool compareAlarms(quint8 temperatureHigh, quint8 humidityHigh, bool withTemperature, bool withHumidity);
    void storeEntry(int base, int entrySize, int index, quint16 code);

    qint64 chipSecondsAt(qint64 lineMs) const;
    void storeRtc(qint64 lineMs);
    bool loadRtcFromRegisters();
    void writeBcdTime(int address, qint64 chipSeconds);

    quint32 counter24(int address) const;
    void setCounter24(int address, quint32 value);

    QByteArray m_romBytes;
    quint8 m_configuration;
    QByteArray m_memory;
    Sensor m_temperatureSensor;
    Sensor m_humiditySensor;

    // Real-time clock: while running it reads rtcBaseSeconds at line time rtcBaseMs.
    qint64 m_rtcBaseSeconds = 0;
    qint64 m_rtcBaseMs = 0;
    bool m_rtcTwelveHour = false;

    // Mission timing, in line ms.
    qint64 m_nextDelayTickMs = 0;
    qint64 m_nextSampleMs = 0;

    // Function-layer state of the current transaction.
    Phase m_phase = Phase::Command;
    quint8 m_command = 0;
    QByteArray m_header;
    QByteArray m_pending;
    int m_readAddress = 0;
    bool m_firstPage = true;

    // Scratchpad registers.
    QByteArray m_scratchpad;
    quint8 m_ta1 = 0;
    quint8 m_ta2 = 0;
    quint8 m_endingOffset = 0;
    bool m_authorizationAccepted = false;
    int m_writeOffset = 0;
    quint16 m_writeCrc = 0;

    bool m_hung = false;
};
