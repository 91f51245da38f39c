#pragma once

#include "sim/SimChip.h"

#include <QByteArray>
#include <QDateTime>
#include <QVector>

#include <deque>
#include <functional>

/// Emulator of a DS1921G/H/Z Thermochron (family 0x21): the 8 KB memory with its access rules,
/// the register page with a running real-time clock, the scratchpad commands, the two read
/// commands, clear memory, forced conversion, and the mission that starts when a sample rate is
/// written and then logs on minute boundaries of the chip's own clock.
///
/// The variant (G, H or Z) follows from the range code in the top 12 bits of the serial number,
/// as on the real parts; each variant has its own temperature encoding.
class Ds1921Chip : public SimChip
{
public:
    enum class Variant { G, H, Z };

    static constexpr quint8 familyCode = 0x21;
    static constexpr int memorySize = 0x2000;

    /// A chip with the 8 ROM bytes `rom`. It starts as after a Clear Memory, with its clock
    /// running on the line's local time.
    Ds1921Chip(SimClock& clock, const QByteArray& rom);

    /// The ROM of a `variant` part whose 36-bit serial number is `number`: the variant's range
    /// code goes into the top 12 bits of the 48-bit serial.
    static QByteArray romFor(Variant variant, quint64 number);
    Variant variant() const { return m_chipVariant; }

    /// Temperature encoding of a variant: the code the sensor gives for `celsius` (limited to the
    /// codes the part can log), and the temperature a code stands for.
    static int temperatureCode(Variant variant, double celsius);
    static double codeTemperature(Variant variant, int code);

    QByteArray rom() const override;
    void reset() override;
    quint8 exchange(quint8 fromMaster, bool strongPullup) override;
    bool alarmSearchCondition() override;
    void catchUp() override;

    // Hooks for tests and scenario files.

    /// The whole address space 0x0000..0x1FFF as a read would deliver it now.
    QByteArray memory();
    /// Overwrites memory directly, with none of the side effects a master's write would have.
    void pokeMemory(int address, const QByteArray& bytes);
    /// Sets the chip clock to the digits of the local time at `instant` and starts the oscillator.
    void setClock(const QDateTime& instant);
    /// The instant the chip clock stands for (its digits read as local time); invalid while its
    /// registers hold no valid date.
    QDateTime clockTime();
    /// Where the sensor's temperature comes from, as a function of the line time in ms since
    /// the epoch. The default is a constant 21 °C.
    void setTemperatureSource(std::function<double(qint64 lineMs)> source);
    /// Temperatures the next samples and conversions take, in order, before the source is asked.
    void queueTemperatures(const QVector<double>& celsius);
    /// Makes the chip behave as if it was last brought up to date at `lineMs` (earlier than the
    /// line's clock), so that its next catch-up replays everything since then, a mission included.
    void backdate(qint64 lineMs);

    /// Mission settings applied the way a master's register writes would apply them.
    struct MissionSetup
    {
        int rateMinutes = 1;
        int delayMinutes = 0;
        bool rollover = false;
        int lowCode = 0;
        int highCode = 255;
    };
    /// Clears the mission memory and starts a mission at the chip's present time.
    void startMission(const MissionSetup& setup);

    /// One sample as the logging loop took it: the chip clock at the sample and the code logged.
    struct LoggedSample
    {
        QDateTime time;
        quint8 code;
    };
    /// The samples of the present mission, oldest first (at most the newest 65536).
    const std::deque<LoggedSample>& loggedSamples() const { return m_samples; }

private:
    enum class Phase {
        FunctionCommand,
        WriteScratchpadAddress,
        WriteScratchpadData,
        CopyScratchpadAuthorization,
        ReadMemoryAddress,
        ReadMemoryCrcAddress,
        Sending,
        ReadMemory,
        ReadMemoryCrc,
        Loop
    };

    void beginCommand(quint8 command);
    quint8 receiveWriteScratchpad(quint8 byte);
    void receiveCopyAuthorization(quint8 byte);
    quint8 sendReadMemory();
    quint8 sendReadMemoryCrc();
    void queueReadScratchpad();
    void queuePageCrc(int page);
    void queueCrc(quint16 crc);

    bool copyTargetValid(int address, int length) const;
    void writeMemory(int address, const QByteArray& bytes);
    void writeRegisters(int address, const QByteArray& bytes);
    void clearMemory();
    void startConversion();
    void tryStartMission();
    void endMission();

    void advanceClock(qint64 ms);
    void runMission(qint64 untilRtcMs);
    void takeSample(qint64 lineMs);
    /// Counts the samples more than maxCaughtUpSamples before `untilRtcMs` once the log is full;
    /// true when it did.
    bool skipUnkeptSamples(qint64 untilRtcMs, qint64 rateMs);
    void recordAlarm(int recordsAddress, int& openRecord, bool alarming, quint32 count);
    void updateTimerAlarm(qint64 fromRtcMs, qint64 toRtcMs);
    double sensorTemperature(qint64 lineMs);

    bool oscillatorRunning() const;
    quint8 reg(int address) const;
    void setReg(int address, quint8 value);
    void zero(int from, int to);
    void setStatusBit(quint8 bit, bool on);
    quint32 counter(int address) const;
    void setCounter(int address, quint32 value);
    void renderClock();
    bool parseClock();

    Variant m_chipVariant;
    QByteArray m_romBytes;
    QByteArray m_mem;

    // Scratchpad and its address registers.
    QByteArray m_scratchpad;
    quint16 m_targetAddress = 0;
    quint8 m_endingStatus = 0;

    // Function-layer state of the command in progress.
    Phase m_phase = Phase::FunctionCommand;
    int m_phaseIndex = 0;
    quint8 m_loopByte = 0xFF;
    quint16 m_crc = 0;
    QByteArray m_pending;
    int m_pendingPos = 0;
    int m_readAddress = 0;
    QByteArray m_received;

    // Clock: the date and time its registers show, as ms since the epoch of those digits taken as
    // UTC, so that arithmetic on it never meets a daylight-saving jump.
    qint64 m_rtcMs = 0;
    bool m_rtcValid = true;
    bool m_twelveHourMode = false;
    int m_dayOfWeekOffset = 0;
    qint64 m_oscillatorStartedMs = 0;
    qint64 m_lastCatchUpMs = 0;

    // Mission state kept inside the chip.
    bool m_waitingForFirstSample = false;
    qint64 m_nextSampleRtcMs = 0;
    int m_openLowRecord = -1;
    int m_openHighRecord = -1;
    qint64 m_conversionEndMs = -1;

    std::function<double(qint64)> m_temperatureSource;
    std::deque<double> m_queuedTemperatures;
    std::deque<LoggedSample> m_samples;
};
