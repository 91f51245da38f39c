#pragma once

#include "sim/SimChip.h"

#include <QByteArray>
#include <QDateTime>
#include <QVector>

#include <deque>
#include <functional>

/// Emulator of a DS1925L Thermochron (family 0x53): 512 bytes of flash user memory, the register
/// pages with a binary seconds clock, the mission backup copy, a 125,440-byte log that never
/// wraps, passwords, the scratchpad, and the extended command frame 0x66 that carries every
/// memory and device operation (read memory, copy scratchpad, clear memory, start and stop
/// mission, forced conversion, supply voltage).
///
/// A frame is `66 LEN SUB parameters…`; the chip answers the inverted CRC-16 of the frame, then
/// expects one more byte (the release byte) after which the master must hold the strong
/// pull-up for the command's execution time; it then sends a result byte (0xAA on success) and
/// the command's data. A release without strong pull-up, or a pull-up ended too early, is
/// recorded as a violation and the command is not carried out (the chip answers 0xFF).
///
/// Page CRC faults (SimChip::injectCrcError) count pages by their 32-byte page number, so a
/// 64-byte log page at 0x1000 is page 128.
class Ds1925Chip : public SimChip
{
public:
    static constexpr quint8 familyCode = 0x53;
    static constexpr int logStart = 0x1000;
    static constexpr int logSize = 125440;
    static constexpr int memorySize = logStart + logSize;

    /// Result bytes of the command frame.
    enum Result : quint8 {
        Success = 0xAA,
        NotDone = 0xFF,
        MissionInProgress = 0x22,
        WriteError = 0x44,
        InvalidParameter = 0x77,
        InvalidAuthorization = 0x33,
        InvalidPassword = 0x11,
    };

    /// A chip with the 48-bit serial `serial` (ROM bytes 1..6, least significant first). It starts
    /// with erased memory, cleared mission memory, no passwords and its clock running on the
    /// line's time (see setClock).
    Ds1925Chip(SimClock& clock, quint64 serial);

    QByteArray rom() const override;
    void reset() override;
    quint8 exchange(quint8 fromMaster, bool strongPullup) override;
    void catchUp() override;

    // Hooks for tests and scenario files.

    /// The whole address space 0x0000..memorySize-1 as a read with the right password would
    /// deliver it now.
    QByteArray memory();
    /// Overwrites memory directly, with none of the side effects a master's write would have
    /// (register bytes included; the clock follows bytes written to 0x200..0x203).
    void pokeMemory(int address, const QByteArray& bytes);
    /// The clock counter, in seconds.
    quint32 clockCount();
    /// Sets the clock counter now to the seconds from 1970-01-01 00:00 to the digits of the local
    /// time at `instant`, the way this program's host software sets it, and starts the oscillator.
    void setClock(const QDateTime& instant);
    /// Stops the oscillator, as a logger put into storage.
    void stopClock();
    /// The alarm threshold code for `celsius`: the upper byte of a reading, which the chip compares.
    static int thresholdCode(double celsius);
    /// Sets the passwords (8 bytes each) and switches them on or off.
    void setPasswords(const QByteArray& readPassword, const QByteArray& fullPassword, bool enabled);
    /// The supply voltage the battery measurement reports (default 3.0 V).
    void setSupplyVoltage(double volts) { m_supplyVolts = volts; }
    /// Where the sensor's temperature comes from, as a function of the line time in ms since
    /// the epoch. The default is a constant 21 °C.
    void setTemperatureSource(std::function<double(qint64 lineMs)> source);
    /// Temperatures the next samples and conversions take, in order, before the source is asked.
    void queueTemperatures(const QVector<double>& celsius);
    /// Makes the chip behave as if it was last brought up to date at `lineMs` (earlier than the
    /// line's clock), its clock set then as setClock() sets it to `clockTime`, so that its next
    /// catch-up replays everything since then, a mission included.
    void backdate(qint64 lineMs, const QDateTime& clockTime);

    /// Mission settings applied the way a master's clear, register write and start would.
    struct MissionSetup
    {
        /// Sample rate register value, in minutes, or in seconds with `secondsSampling`.
        int rate = 10;
        bool secondsSampling = false;
        int delayMinutes = 0;
        bool highResolution = false;
        bool startOnAlarm = false;
        int lowCode = 2;
        int highCode = 252;
    };
    /// Clears the log and starts a mission at the time the chip was last brought up to date, so
    /// that after backdate() the mission begins in the past.
    void startMission(const MissionSetup& setup);

    /// One past the highest memory address sent by a read since construction or the last call
    /// of clearReadExtent(); 0 when nothing was read.
    int readExtent() const { return m_furthestRead; }
    void clearReadExtent() { m_furthestRead = 0; }

private:
    enum class Phase {
        FunctionCommand,
        WriteScratchpadAddress,
        WriteScratchpadData,
        FrameLength,
        FramePayload,
        Sending,
        Release,
        Result,
        Loop
    };

    void beginCommand(quint8 command);
    void receiveWriteScratchpad(quint8 byte);
    void queueReadScratchpad();
    void queueCrc(quint16 crc);
    void queue(quint8 byte, Phase then);

    void release(bool strongPullup);
    quint8 finishFrame();
    quint8 execute();
    quint8 readMemoryPage();
    quint8 copyScratchpad();
    quint8 clearMemory();
    quint8 startMissionCommand();
    quint8 stopMissionCommand();
    quint8 measurementReply(quint16 value);
    int executionMs() const;
    quint8 subCommand() const { return m_frame.size() > 2 ? quint8(m_frame[2]) : 0; }
    bool passwordMatches(bool fullAccessOnly) const;

    void writeRegisters(int address, const QByteArray& bytes);
    void clearLog();
    void beginMission();

    void advanceClock(qint64 ms);
    void runMission();
    void takeSample(qint64 sampleSecond, qint64 lineMs);
    quint16 sensorCode(qint64 lineMs);
    quint32 counter(int address, int bytes) const;
    void setCounter(int address, int bytes, quint32 value);
    bool statusBit(int address, quint8 bit) const;
    void setStatusBit(int address, quint8 bit, bool on);
    int sampleBytes() const;
    int intervalSeconds() const;
    void renderClock();
    void writeClock(const QDateTime& instant);

    QByteArray m_romBytes;
    QByteArray m_mem;
    QByteArray m_readPassword;
    QByteArray m_fullPassword;

    // Scratchpad and its address registers.
    QByteArray m_scratchpad;
    quint16 m_targetAddress = 0;
    quint8 m_endingStatus = 0;

    // Function-layer state of the command in progress.
    Phase m_phase = Phase::FunctionCommand;
    Phase m_afterSending = Phase::Loop;
    int m_phaseIndex = 0;
    quint8 m_loopByte = 0xFF;
    QByteArray m_frame;
    int m_frameLength = 0;
    QByteArray m_pending;
    int m_pendingPos = 0;
    bool m_releasedWithPower = false;
    qint64 m_releaseMs = 0;
    bool m_readOpen = false;
    int m_readAddress = 0;
    int m_readPageLength = 32;
    int m_furthestRead = 0;

    // Clock counter in ms, so that fractions of a second carry over between catch-ups.
    qint64 m_rtcMs = 0;
    qint64 m_lastCatchUpMs = 0;
    qint64 m_nextSampleSecond = 0;

    double m_supplyVolts = 3.0;
    std::function<double(qint64)> m_temperatureSource;
    std::deque<double> m_queuedTemperatures;
};
