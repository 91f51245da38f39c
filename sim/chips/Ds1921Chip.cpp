/*
 * Emulates a DS1921 temperature logger on the simulated 1-Wire line. exchange() steps a
 * byte-at-a-time state machine (m_phase) through function commands, scratchpad writes and copies,
 * and memory reads with or without page CRCs. All state the master can see lives in the byte array
 * m_mem, whose register page holds the BCD clock, alarm settings, control, status and counters.
 * Time advances lazily: reset, each function command and the accessors call catchUp(), which moves
 * the clock by the elapsed line time, takes any mission samples due, finishes a pending conversion
 * and checks the timer alarm. Register writes go through writeRegisters(), which keeps read-only
 * bytes and starts or ends missions; pokeMemory() skips those rules.
 */
#include "sim/chips/Ds1921Chip.h"

#include "core/Crc16.h"
#include "sim/SimClock.h"
#include "sim/SimRom.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Memory map (chip notes 3.2, 3.3).
constexpr int registerPage = 0x200;
constexpr int clockSeconds = 0x200;
constexpr int clockMinutes = 0x201;
constexpr int clockHours = 0x202;
constexpr int clockDayOfWeek = 0x203;
constexpr int clockDay = 0x204;
constexpr int clockMonth = 0x205;
constexpr int clockYear = 0x206;
constexpr int alarmSeconds = 0x207;
constexpr int alarmMinutes = 0x208;
constexpr int alarmHours = 0x209;
constexpr int alarmDay = 0x20A;
constexpr int lowThreshold = 0x20B;
constexpr int highThreshold = 0x20C;
constexpr int sampleRate = 0x20D;
constexpr int control = 0x20E;
constexpr int conversionResult = 0x211;
constexpr int startDelay = 0x212;
constexpr int status = 0x214;
constexpr int missionStamp = 0x215;
constexpr int missionCounter = 0x21A;
constexpr int deviceCounter = 0x21D;
constexpr int registerPageEnd = 0x220;
constexpr int missionEndingEnd = 0x214; // writes below this address end a mission
constexpr int lowAlarmRecords = 0x220;
constexpr int highAlarmRecords = 0x250;
constexpr int alarmRecordsEnd = 0x280;
// Each alarm area holds twelve 4-byte records: the 24-bit little-endian sample count at which a
// run began, then the run's length in samples.
constexpr int alarmRecordCount = 12;
// 64 two-byte bins, each covering four consecutive temperature codes (code >> 2).
constexpr int histogram = 0x800;
constexpr int histogramEnd = 0x880;
constexpr int dataLog = 0x1000;
// The log keeps the first 2048 samples, or with RO set wraps around over the latest ones.
constexpr int dataLogSize = 2048;
constexpr int dataLogEnd = 0x1800;
constexpr int pageSize = 32;

// Control register bits.
constexpr quint8 EOSC = 0x80;
constexpr quint8 EMCLR = 0x40;
constexpr quint8 controlAlwaysZero = 0x20;
constexpr quint8 EM = 0x10;
constexpr quint8 RO = 0x08;
constexpr quint8 TLS = 0x04;
constexpr quint8 THS = 0x02;
constexpr quint8 TAS = 0x01;

// Status register bits; only MIP and the three alarm flags can be written, and only to 0.
constexpr quint8 TCB = 0x80;
constexpr quint8 MEMCLR = 0x40;
constexpr quint8 MIP = 0x20;
constexpr quint8 TLF = 0x04;
constexpr quint8 THF = 0x02;
constexpr quint8 TAF = 0x01;
constexpr quint8 statusWritable = MIP | TLF | THF | TAF;

constexpr qint64 msPerMinute = 60000;
// Cap on the m_samples history; the oldest entry is dropped once it is exceeded.
constexpr size_t keptSamples = 65536;

// Per-part link between temperature and logged code: celsius = code * celsiusPerCode +
// celsiusAtZero.
struct VariantInfo
{
    int rangeCode; // top 12 bits of the serial
    double celsiusPerCode;
    double celsiusAtZero;
    int highestCode; // the code logged above the range
    int conversionMs;
};

// Encodings of chip notes 3.5.6. The G part has no range code of its own (any code not claimed by
// another part means G); 0 is used for the serials made here. Conversion times are the ones owfs
// waits, the data sheets giving none.
VariantInfo variantInfo(Ds1921Chip::Variant variant)
{
    switch (variant) {
    case Ds1921Chip::Variant::H:
        return {0x4F2, 0.125, 14.5, 0xFF, 360};
    case Ds1921Chip::Variant::Z:
        return {0x3B2, 0.125, -5.5, 0xFF, 360};
    case Ds1921Chip::Variant::G:
        break;
    }
    // Example for G: 21.0 °C gives round((21 + 40) / 0.5) = 122.
    return {0x000, 0.5, -40.0, 0xFA, 90};
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value & 0xFF));
    return bytes;
}

quint8 toBcd(int value)
{
    // Only meaningful for 0..99; 45 becomes 0x45.
    return quint8(((value / 10) << 4) | (value % 10));
}

// -1 when either nibble is not a decimal digit.
int fromBcd(quint8 bcd)
{
    const int high = bcd >> 4;
    const int low = bcd & 0x0F;
    return (high > 9 || low > 9) ? -1 : high * 10 + low;
}

// Hours register: bit 6 selects 12-hour mode, where bit 5 means PM (chip notes 3.3).
int hoursFromRegister(quint8 value)
{
    if (!(value & 0x40))
        return fromBcd(value & 0x3F);
    const int hour12 = fromBcd(value & 0x1F);
    if (hour12 < 1 || hour12 > 12)
        return -1;
    // hour12 % 12 maps 12 AM to 0 and 12 PM to 12. Example: 0x72 (12-hour, PM, BCD 12) gives 0 +
    // 12 = 12.
    return hour12 % 12 + ((value & 0x20) ? 12 : 0);
}

quint8 hoursToRegister(int hours, bool twelveHourMode)
{
    if (!twelveHourMode)
        return toBcd(hours);
    // Hours 0 and 12 show as 12. Example: 13 becomes 0x40 | 0x20 | 0x01 = 0x61.
    const int hour12 = hours % 12 == 0 ? 12 : hours % 12;
    return quint8(0x40 | (hours >= 12 ? 0x20 : 0) | toBcd(hour12));
}

// 1970-01-01 was a Thursday: day index 3 counting Monday as 0.
int weekdayIndex(qint64 rtcMs)
{
    // rtcMs counts the clock's digits as UTC milliseconds, so day 0 is 1970-01-01.
    const qint64 day = rtcMs / (24 * 3600 * 1000LL);
    return int((day + 3) % 7);
}

} // namespace

Ds1921Chip::Ds1921Chip(SimClock& clock, const QByteArray& rom)
    : SimChip(clock)
    , m_romBytes(rom)
    , m_mem(memorySize, '\0')
    , m_scratchpad(pageSize, '\0')
{
    // The range code is the top 12 bits of the serial: ROM byte 6 and the high nibble of byte 5.
    const int rangeCode = (quint8(rom.at(6)) << 4) | (quint8(rom.at(5)) >> 4);
    // Any range code other than the H and Z ones selects G, matching variantInfo's fallback.
    m_chipVariant = rangeCode == variantInfo(Variant::H).rangeCode ? Variant::H
        : rangeCode == variantInfo(Variant::Z).rangeCode           ? Variant::Z
                                                                   : Variant::G;

    // Until a source is set, every sample and conversion reads 21 °C.
    m_temperatureSource = [](qint64) { return 21.0; };
    m_lastCatchUpMs = clock.nowMs();
    // Dating the oscillator start a second back lets a mission start at once, since
    // tryStartMission demands a second of running.
    m_oscillatorStartedMs = m_lastCatchUpMs - 1000;
    // The clock starts at the line's local time taken as digits; parseClock then derives
    // m_rtcValid, the hour mode and the day-of-week offset from whatever registers renderClock
    // left.
    m_rtcMs = SimClock::localDigitsMs(m_lastCatchUpMs);
    // MEMCLR set at start lets a mission begin without a Clear Memory first; TCB set means no
    // conversion is busy.
    setReg(status, TCB | MEMCLR);
    renderClock();
    parseClock();
}

QByteArray Ds1921Chip::romFor(Variant variant, quint64 number)
{
    // The serial keeps the low 36 bits of `number` below the variant's 12-bit range code.
    return SimRom::make(familyCode, (quint64(variantInfo(variant).rangeCode) << 36) | (number & 0xFFFFFFFFFULL));
}

int Ds1921Chip::temperatureCode(Variant variant, double celsius)
{
    const VariantInfo info = variantInfo(variant);
    // Example for G: -50 °C gives round(-20), clamped to 0; 90 °C gives round(260), clamped to
    // 0xFA.
    const double code = std::round((celsius - info.celsiusAtZero) / info.celsiusPerCode);
    return int(std::clamp(code, 0.0, double(info.highestCode)));
}

double Ds1921Chip::codeTemperature(Variant variant, int code)
{
    const VariantInfo info = variantInfo(variant);
    return code * info.celsiusPerCode + info.celsiusAtZero;
}

QByteArray Ds1921Chip::rom() const
{
    return m_romBytes;
}

void Ds1921Chip::reset()
{
    // Catching up first brings clock and mission state to the reset instant before the command
    // phase restarts.
    catchUp();
    m_phase = Phase::FunctionCommand;
    m_pending.clear();
    m_pendingPos = 0;
}

// Every reply is ANDed with the master's byte, as on a wired-AND bus: the chip can only pull bits
// low, so the master sends FFh to read.
quint8 Ds1921Chip::exchange(quint8 fromMaster, bool)
{
    switch (m_phase) {
    case Phase::FunctionCommand:
        beginCommand(fromMaster);
        return fromMaster;
    case Phase::WriteScratchpadAddress:
    case Phase::ReadMemoryAddress:
    case Phase::ReadMemoryCrcAddress:
        // The address bytes enter the CRC that a full scratchpad or the first CRC-read page
        // returns.
        m_crc = crc16Update(m_crc, fromMaster);
        // The address comes low byte first; the second byte completes it and moves to the data
        // phase of the same command.
        if (m_phaseIndex++ == 0) {
            m_targetAddress = fromMaster;
            return fromMaster;
        }
        m_targetAddress = quint16(m_targetAddress | (fromMaster << 8));
        m_readAddress = m_targetAddress;
        m_phase = m_phase == Phase::WriteScratchpadAddress ? Phase::WriteScratchpadData
            : m_phase == Phase::ReadMemoryAddress          ? Phase::ReadMemory
                                                           : Phase::ReadMemoryCrc;
        m_phaseIndex = 0;
        return fromMaster;
    case Phase::WriteScratchpadData:
        return receiveWriteScratchpad(fromMaster);
    case Phase::CopyScratchpadAuthorization:
        receiveCopyAuthorization(fromMaster);
        return fromMaster;
    case Phase::Sending: {
        // Queued reply bytes go out in order; after the last one the chip answers m_loopByte until
        // reset.
        const quint8 byte = quint8(m_pending.at(m_pendingPos++));
        if (m_pendingPos == m_pending.size())
            m_phase = Phase::Loop;
        return fromMaster & byte;
    }
    case Phase::ReadMemory:
        return fromMaster & sendReadMemory();
    case Phase::ReadMemoryCrc:
        return fromMaster & sendReadMemoryCrc();
    case Phase::Loop:
        break;
    }
    // m_loopByte is FFh after most commands and AAh after a successful copy.
    return fromMaster & m_loopByte;
}

void Ds1921Chip::beginCommand(quint8 command)
{
    // Catching up first lets the command see the current clock, conversion and mission state.
    catchUp();
    // EMCLR arms Clear Memory for the very next memory function command only (chip notes 3.3).
    const bool clearArmed = reg(control) & EMCLR;
    setReg(control, reg(control) & ~EMCLR);
    m_phaseIndex = 0;
    m_loopByte = 0xFF;
    m_pending.clear();
    m_pendingPos = 0;
    m_crc = crc16Update(0, command);
    switch (command) {
    case 0x0F:
        m_endingStatus &= quint8(~0x80); // a new write withdraws the last authorization
        m_phase = Phase::WriteScratchpadAddress;
        return;
    case 0xAA:
        queueReadScratchpad();
        return;
    case 0x55:
        // Collects the three authorization bytes of Copy Scratchpad.
        m_received.clear();
        m_phase = Phase::CopyScratchpadAuthorization;
        return;
    case 0xF0:
        m_phase = Phase::ReadMemoryAddress;
        return;
    case 0xA5:
        m_phase = Phase::ReadMemoryCrcAddress;
        return;
    case 0x3C:
        // Clear Memory needs EMCLR armed by the previous command and no mission running; otherwise
        // it is only recorded as a violation.
        if (!clearArmed)
            recordViolation(QStringLiteral("DS1921: clear memory without EMCLR set by the previous command"));
        else if (reg(status) & MIP)
            recordViolation(QStringLiteral("DS1921: clear memory refused during a mission"));
        else
            clearMemory();
        break;
    case 0x44:
        startConversion();
        break;
    default:
        // Unknown commands are recorded, and the chip then answers FFh until the next reset.
        recordViolation(QStringLiteral("DS1921: unknown function command 0x%1").arg(command, 2, 16, QLatin1Char('0')));
        break;
    }
    m_phase = Phase::Loop;
}

quint8 Ds1921Chip::receiveWriteScratchpad(quint8 byte)
{
    // Writing starts at the target's offset within its 32-byte page; bytes past offset 1Fh are
    // ignored. Example: target 0x021C stores 4 bytes at offsets 1Ch..1Fh.
    const int offset = (m_targetAddress & 0x1F) + m_phaseIndex++;
    if (offset > 0x1F)
        return byte;
    m_scratchpad[offset] = char(byte);
    // The low five bits record the last offset written; they later give the copy length.
    m_endingStatus = quint8((m_endingStatus & 0x80) | offset);
    m_crc = crc16Update(m_crc, byte);
    // A full scratchpad answers with the CRC of the command, the address and the data.
    if (offset == 0x1F)
        queueCrc(m_crc);
    return byte;
}

void Ds1921Chip::queueReadScratchpad()
{
    // Read Scratchpad returns TA1, TA2, E/S and the scratchpad from the target offset to its end,
    // followed by the CRC over the command and all of these.
    m_pending.append(char(m_targetAddress & 0xFF));
    m_pending.append(char(m_targetAddress >> 8));
    m_pending.append(char(m_endingStatus));
    m_pending.append(m_scratchpad.mid(m_targetAddress & 0x1F));
    for (char c : m_pending)
        m_crc = crc16Update(m_crc, quint8(c));
    queueCrc(m_crc);
}

void Ds1921Chip::queueCrc(quint16 value)
{
    // The CRC is sent inverted, low byte first.
    const quint16 inverted = quint16(~value);
    m_pending.append(char(inverted & 0xFF));
    m_pending.append(char(inverted >> 8));
    m_phase = Phase::Sending;
}

void Ds1921Chip::receiveCopyAuthorization(quint8 byte)
{
    m_received.append(char(byte));
    if (m_received.size() < 3)
        return;
    m_phase = Phase::Loop;
    // The authorization must repeat TA1, TA2 and E/S exactly.
    const QByteArray expected = bytesOf({m_targetAddress & 0xFF, m_targetAddress >> 8, m_endingStatus});
    const int offset = m_targetAddress & 0x1F;
    // Length runs from the start offset to the ending offset. Example: target 0x0203 with E/S 05h
    // copies 3 bytes. A length of 0 or less is refused by copyTargetValid.
    const int length = (m_endingStatus & 0x1F) - offset + 1;
    if (m_received != expected) {
        recordViolation(QStringLiteral("DS1921: copy scratchpad with a wrong authorization code"));
        return;
    }
    if (!copyTargetValid(m_targetAddress, length)) {
        recordViolation(QStringLiteral("DS1921: copy scratchpad to a read-only address 0x%1")
                            .arg(m_targetAddress, 4, 16, QLatin1Char('0')));
        return;
    }
    writeMemory(m_targetAddress, m_scratchpad.mid(offset, length));
    // Bit 7 of E/S (authorization accepted) is set, and the chip then answers AAh.
    m_endingStatus |= 0x80;
    m_loopByte = 0xAA;
}

bool Ds1921Chip::copyTargetValid(int address, int length) const
{
    // Only the general-purpose memory and the register page take writes (chip notes 3.2).
    return length > 0 && address + length <= registerPageEnd;
}

quint8 Ds1921Chip::sendReadMemory()
{
    // Reserved areas and everything past the data log read as 00h.
    const int address = m_readAddress++;
    // m_readAddress keeps counting past the end, and each later read yields 00h.
    return address < dataLogEnd ? quint8(m_mem.at(address)) : 0;
}

quint8 Ds1921Chip::sendReadMemoryCrc()
{
    // A new page is assembled only after the previous page and its CRC have been sent.
    if (m_pendingPos == m_pending.size()) {
        // The first page runs from the start address and keeps the CRC of the command and
        // address; each later page is a whole page with a fresh CRC.
        const int page = m_readAddress / pageSize;
        m_pending.clear();
        m_pendingPos = 0;
        // m_phaseIndex is 0 on the first page (reset after the address), so only that page's CRC
        // still includes the command and address.
        if (m_phaseIndex++ > 0)
            m_crc = 0;
        do {
            const quint8 byte = sendReadMemory();
            m_pending.append(char(byte));
            m_crc = crc16Update(m_crc, byte);
        } while (m_readAddress % pageSize != 0);
        queuePageCrc(page);
        m_phase = Phase::ReadMemoryCrc;
    }
    return quint8(m_pending.at(m_pendingPos++));
}

void Ds1921Chip::queuePageCrc(int page)
{
    const quint16 inverted = quint16(~m_crc);
    // When takeCrcFault(page) returns true, bit 0 of the sent CRC is flipped, so that page fails
    // its check.
    const quint16 sent = takeCrcFault(page) ? quint16(inverted ^ 0x0001) : inverted;
    m_pending.append(char(sent & 0xFF));
    m_pending.append(char(sent >> 8));
}

void Ds1921Chip::writeMemory(int address, const QByteArray& bytes)
{
    // Bytes below 0x0200 go straight into memory; the rest pass the register rules. Example: 32
    // bytes at 0x01F0 store 16 directly and hand 16 to writeRegisters from 0x0200.
    const int sramBytes = std::clamp(registerPage - address, 0, int(bytes.size()));
    if (sramBytes > 0)
        m_mem.replace(address, sramBytes, bytes.left(sramBytes));
    if (sramBytes < bytes.size())
        writeRegisters(address + sramBytes, bytes.mid(sramBytes));
}

void Ds1921Chip::writeRegisters(int address, const QByteArray& bytes)
{
    // Both states are taken before the loop: a status write can end the mission partway, yet the
    // sample-rate rule still uses the state at the start.
    const bool missionWasRunning = reg(status) & MIP;
    const bool oscillatorWasRunning = oscillatorRunning();
    // During a mission the first write to 0200..0213, even to a read-only byte, ends it.
    if (missionWasRunning && address < missionEndingEnd)
        endMission();

    // Rendering first keeps the clock registers not written at the current time when the written
    // ones are parsed again.
    renderClock();
    bool clockWritten = false;
    bool secondsWritten = false;
    bool rateWritten = false;
    for (int i = 0; i < bytes.size(); ++i) {
        const int a = address + i;
        const quint8 value = quint8(bytes.at(i));
        if (a <= clockYear) {
            setReg(a, value);
            clockWritten = true;
            secondsWritten |= a == clockSeconds;
        } else if (a <= highThreshold) {
            setReg(a, value);
        } else if (a == sampleRate) {
            // Read-only while a mission runs.
            if (!missionWasRunning) {
                setReg(a, value);
                rateWritten = true;
            }
        } else if (a == control) {
            // Bit 5 of control always reads 0.
            setReg(a, value & ~controlAlwaysZero);
        } else if (a == startDelay || a == startDelay + 1) {
            setReg(a, value);
        } else if (a == status) {
            // Status bits are cleared by writing 0 and never set by writing 1. Example: writing
            // 0xDF clears only MIP, which ends a running mission.
            const quint8 cleared = ~value & statusWritable;
            const bool stops = (reg(status) & MIP) && (cleared & MIP);
            setReg(status, reg(status) & ~cleared);
            if (stops)
                endMission();
        }
        // 020F..0211 and 0215..021F are read-only.
    }

    if (clockWritten) {
        // Writing the seconds register restarts the second at 0; otherwise the part of a second
        // already run is kept.
        const qint64 fraction = secondsWritten ? 0 : m_rtcMs % 1000;
        if (parseClock())
            m_rtcMs += fraction;
        else
            recordViolation(QStringLiteral("DS1921: clock registers set to no valid date"));
    }
    // Clearing EOSC restarts the one second of running that tryStartMission requires.
    if (!oscillatorWasRunning && oscillatorRunning())
        m_oscillatorStartedMs = m_lastCatchUpMs;
    // Writing a nonzero sample rate is what starts a mission.
    if (rateWritten && reg(sampleRate) != 0)
        tryStartMission();
}

void Ds1921Chip::clearMemory()
{
    // The data log keeps its bytes; everything describing the mission is zeroed (chip notes 3.4.5).
    // The device counter survives too.
    zero(lowAlarmRecords, alarmRecordsEnd);
    zero(histogram, histogramEnd);
    zero(missionStamp, deviceCounter);
    zero(startDelay, startDelay + 2);
    zero(sampleRate, sampleRate + 1);
    setStatusBit(MEMCLR, true);
}

void Ds1921Chip::startConversion()
{
    if (reg(status) & MIP) {
        recordViolation(QStringLiteral("DS1921: convert temperature refused during a mission"));
        return;
    }
    // TCB stays 0 until catchUp passes m_conversionEndMs, which writes the result register.
    m_conversionEndMs = m_lastCatchUpMs + variantInfo(m_chipVariant).conversionMs;
    setStatusBit(TCB, false);
}

void Ds1921Chip::tryStartMission()
{
    if (reg(status) & MIP)
        return;
    if (reg(control) & EM)
        return; // missions disabled on purpose
    if (!(reg(status) & MEMCLR)) {
        recordViolation(QStringLiteral("DS1921: sample rate written without a cleared memory; no mission"));
        return;
    }
    // The oscillator must have run for at least 1000 ms of line time.
    if (!oscillatorRunning() || m_lastCatchUpMs - m_oscillatorStartedMs < 1000) {
        recordViolation(QStringLiteral("DS1921: mission refused, the oscillator has not run for a second"));
        return;
    }
    setStatusBit(MIP, true);
    setStatusBit(MEMCLR, false);
    // The first sample then waits for minute boundaries and the start delay, handled in
    // runMission.
    m_waitingForFirstSample = true;
    m_openLowRecord = -1;
    m_openHighRecord = -1;
    m_samples.clear();
}

void Ds1921Chip::endMission()
{
    setStatusBit(MIP, false);
    m_waitingForFirstSample = false;
}

void Ds1921Chip::catchUp()
{
    const qint64 now = m_clock.nowMs();
    // Line time that has not moved, or has moved back, changes nothing.
    if (now <= m_lastCatchUpMs)
        return;
    const qint64 elapsed = now - m_lastCatchUpMs;
    // Samples taken while catching up ask the sensor at their own line time.
    m_lastCatchUpMs = now;
    advanceClock(elapsed);
    if (m_conversionEndMs >= 0 && now >= m_conversionEndMs) {
        // The conversion reads the sensor at its end time, not at the time of the catch-up.
        setReg(conversionResult, quint8(temperatureCode(m_chipVariant, sensorTemperature(m_conversionEndMs))));
        setCounter(deviceCounter, counter(deviceCounter) + 1);
        setStatusBit(TCB, true);
        m_conversionEndMs = -1;
    }
}

void Ds1921Chip::advanceClock(qint64 ms)
{
    // A stopped oscillator or an invalid clock freezes the clock, the mission and the timer alarm.
    if (!oscillatorRunning() || !m_rtcValid)
        return;
    const qint64 from = m_rtcMs;
    const qint64 to = m_rtcMs + ms;
    runMission(to);
    m_rtcMs = to;
    updateTimerAlarm(from, to);
    renderClock();
}

void Ds1921Chip::runMission(qint64 untilRtcMs)
{
    // untilRtcMs corresponds to the current line time, so adding rtcToLine turns any clock instant
    // into line time.
    const qint64 rtcToLine = m_lastCatchUpMs - untilRtcMs;
    while (reg(status) & MIP) {
        // Before the first sample the start delay counts down on minute boundaries; the first
        // sample falls on the boundary after it reached 0 (chip notes 3.5.1).
        const qint64 next = m_waitingForFirstSample ? (m_rtcMs / msPerMinute + 1) * msPerMinute : m_nextSampleRtcMs;
        if (next > untilRtcMs)
            return;
        m_rtcMs = next;
        const qint64 rateMs = reg(sampleRate) * msPerMinute;
        if (m_waitingForFirstSample) {
            const int delay = reg(startDelay) | (reg(startDelay + 1) << 8);
            if (delay > 0) {
                setReg(startDelay, quint8((delay - 1) & 0xFF));
                setReg(startDelay + 1, quint8((delay - 1) >> 8));
                continue;
            }
            m_waitingForFirstSample = false;
            renderClock();
            // The mission stamp copies minutes, hours, day, month and year at the first sample.
            const int stampSources[] = {clockMinutes, clockHours, clockDay, clockMonth, clockYear};
            for (int i = 0; i < 5; ++i)
                setReg(missionStamp + i, reg(stampSources[i]));
            m_nextSampleRtcMs = m_rtcMs;
        }
        // A sample rate overwritten with 0 behind the chip's back would never move on.
        if (rateMs <= 0)
            return;
        if (skipUnkeptSamples(untilRtcMs, rateMs))
            continue;
        takeSample(m_rtcMs + rtcToLine);
        m_nextSampleRtcMs += rateMs;
    }
}

bool Ds1921Chip::skipUnkeptSamples(qint64 untilRtcMs, qint64 rateMs)
{
    // Counts the samples due from m_nextSampleRtcMs up to untilRtcMs inclusive.
    const qint64 due = (untilRtcMs - m_nextSampleRtcMs) / rateMs + 1;
    // Skipping happens only when more than maxCaughtUpSamples are due and the log already holds
    // 2048 samples. Skipped samples advance both counters but touch neither histogram, alarms nor
    // log.
    if (due <= maxCaughtUpSamples || counter(missionCounter) < quint32(dataLogSize))
        return false;
    const qint64 skipped = due - maxCaughtUpSamples;
    setCounter(missionCounter, quint32((counter(missionCounter) + skipped) & 0xFFFFFF));
    setCounter(deviceCounter, quint32((counter(deviceCounter) + skipped) & 0xFFFFFF));
    m_nextSampleRtcMs += skipped * rateMs;
    return true;
}

void Ds1921Chip::takeSample(qint64 lineMs)
{
    const quint8 code = quint8(temperatureCode(m_chipVariant, sensorTemperature(lineMs)));
    setCounter(deviceCounter, counter(deviceCounter) + 1);
    const quint32 count = (counter(missionCounter) + 1) & 0xFFFFFF;
    setCounter(missionCounter, count);

    // Histogram counters saturate instead of rolling over.
    const int bin = histogram + 2 * (code >> 2);
    const int binCount = quint8(m_mem.at(bin)) | (quint8(m_mem.at(bin + 1)) << 8);
    if (binCount < 0xFFFF) {
        m_mem[bin] = char((binCount + 1) & 0xFF);
        m_mem[bin + 1] = char((binCount + 1) >> 8);
    }

    // A code equal to a threshold counts as crossing it.
    const bool low = code <= reg(lowThreshold);
    const bool high = code >= reg(highThreshold);
    if (low)
        setStatusBit(TLF, true);
    if (high)
        setStatusBit(THF, true);
    recordAlarm(lowAlarmRecords, m_openLowRecord, low, count);
    recordAlarm(highAlarmRecords, m_openHighRecord, high, count);

    // Without rollover samples past the log's end are counted but not stored.
    if ((reg(control) & RO) || count <= quint32(dataLogSize))
        m_mem[dataLog + int((count - 1) % dataLogSize)] = char(code);

    // Keeps the clock instant and code of each sample for the simulation's own use.
    m_samples.push_back({SimClock::instantOfDigits(m_rtcMs), code});
    if (m_samples.size() > keptSamples)
        m_samples.pop_front();
}

void Ds1921Chip::recordAlarm(int recordsAddress, int& openRecord, bool alarming, quint32 count)
{
    // A sample inside the thresholds closes the open run, so the next alarming sample starts a new
    // record.
    if (!alarming) {
        openRecord = -1;
        return;
    }
    if (openRecord >= 0 && quint8(m_mem.at(recordsAddress + 4 * openRecord + 3)) < 255) {
        m_mem[recordsAddress + 4 * openRecord + 3] = char(quint8(m_mem.at(recordsAddress + 4 * openRecord + 3)) + 1);
        return;
    }
    // A new crossing, or a run that filled its record's 255 samples, takes the next free record.
    // With all twelve in use further crossings go unrecorded.
    openRecord = -1;
    for (int slot = 0; slot < alarmRecordCount; ++slot) {
        // A record is free when all four of its bytes are zero; clearMemory zeroes them all.
        if (m_mem.mid(recordsAddress + 4 * slot, 4) == QByteArray(4, '\0')) {
            openRecord = slot;
            break;
        }
    }
    if (openRecord < 0)
        return;
    const int record = recordsAddress + 4 * openRecord;
    m_mem[record] = char(count & 0xFF);
    m_mem[record + 1] = char((count >> 8) & 0xFF);
    m_mem[record + 2] = char((count >> 16) & 0xFF);
    m_mem[record + 3] = 1;
}

void Ds1921Chip::updateTimerAlarm(qint64 fromRtcMs, qint64 toRtcMs)
{
    // Only seconds after fromRtcMs, up to and including toRtcMs, are checked, so each second
    // boundary is tested once across catch-ups.
    const qint64 firstSecond = fromRtcMs / 1000 + 1;
    const qint64 lastSecond = toRtcMs / 1000;
    if (lastSecond < firstSecond)
        return;
    // The mask bits (bit 7 of 0207..020A) widen the match from the full day-and-time down to
    // once per second (chip notes 3.3). A match sets TAF.
    const int fields[] = {fromBcd(reg(alarmSeconds) & 0x7F), fromBcd(reg(alarmMinutes) & 0x7F),
                          hoursFromRegister(reg(alarmHours) & 0x7F),
                          // Day n since the epoch shows day-of-week ((n + 3 + offset) mod 7) + 1.
                          (((reg(alarmDay) & 0x07) - 4 - m_dayOfWeekOffset) % 7 + 7) % 7};
    const int fieldLimits[] = {60, 60, 24, 7};
    const qint64 fieldSeconds[] = {1, 60, 3600, 86400};
    const int masks[] = {alarmSeconds, alarmMinutes, alarmHours, alarmDay};
    qint64 period = 0;
    qint64 offset = 0;
    // Fields are taken from seconds upward until the first masked one. All masked gives period 0,
    // which matches every second. Example: only seconds unmasked at 30 gives period 60 and offset
    // 30, so it matches each minute at :30.
    for (int i = 0; i < 4 && !(reg(masks[i]) & 0x80); ++i) {
        if (fields[i] < 0 || fields[i] >= fieldLimits[i])
            return; // a time that never comes
        offset += fields[i] * fieldSeconds[i];
        period = fieldSeconds[i] * fieldLimits[i];
    }
    const qint64 firstMatch
        = period == 0 ? firstSecond : firstSecond + ((offset - firstSecond) % period + period) % period;
    if (firstMatch <= lastSecond)
        setStatusBit(TAF, true);
}

double Ds1921Chip::sensorTemperature(qint64 lineMs)
{
    // Queued temperatures come first, one per reading and in order; after them the source is
    // asked.
    if (m_queuedTemperatures.empty())
        return m_temperatureSource(lineMs);
    const double celsius = m_queuedTemperatures.front();
    m_queuedTemperatures.pop_front();
    return celsius;
}

bool Ds1921Chip::alarmSearchCondition()
{
    catchUp();
    const quint8 flags = reg(status);
    const quint8 enables = reg(control);
    // An alarm search finds the chip when any alarm flag is set together with its enable bit.
    return ((flags & TLF) && (enables & TLS)) || ((flags & THF) && (enables & THS))
        || ((flags & TAF) && (enables & TAS));
}

bool Ds1921Chip::oscillatorRunning() const
{
    // A set EOSC bit stops the oscillator.
    return !(reg(control) & EOSC);
}

quint8 Ds1921Chip::reg(int address) const
{
    return quint8(m_mem.at(address));
}

void Ds1921Chip::setReg(int address, quint8 value)
{
    m_mem[address] = char(value);
}

void Ds1921Chip::zero(int from, int to)
{
    m_mem.replace(from, to - from, QByteArray(to - from, '\0'));
}

void Ds1921Chip::setStatusBit(quint8 bit, bool on)
{
    setReg(status, on ? reg(status) | bit : reg(status) & ~bit);
}

quint32 Ds1921Chip::counter(int address) const
{
    // Counters are 24-bit little-endian.
    return reg(address) | (reg(address + 1) << 8) | (quint32(reg(address + 2)) << 16);
}

void Ds1921Chip::setCounter(int address, quint32 value)
{
    for (int i = 0; i < 3; ++i)
        setReg(address + i, quint8((value >> (8 * i)) & 0xFF));
}

void Ds1921Chip::renderClock()
{
    if (!m_rtcValid)
        return;
    const QDateTime digits = QDateTime::fromMSecsSinceEpoch(m_rtcMs, Qt::UTC);
    const QDate date = digits.date();
    const QTime time = digits.time();
    // CENT toggles each time the year passes 99 (chip notes 3.3).
    const bool century = ((date.year() - 2000) / 100) % 2;
    setReg(clockSeconds, toBcd(time.second()));
    setReg(clockMinutes, toBcd(time.minute()));
    setReg(clockHours, hoursToRegister(time.hour(), m_twelveHourMode));
    // The day-of-week register runs 1..7, shifted by the offset the last clock write chose.
    setReg(clockDayOfWeek, quint8((weekdayIndex(m_rtcMs) + m_dayOfWeekOffset) % 7 + 1));
    setReg(clockDay, toBcd(date.day()));
    setReg(clockMonth, quint8((century ? 0x80 : 0) | toBcd(date.month())));
    setReg(clockYear, toBcd(date.year() % 100));
}

bool Ds1921Chip::parseClock()
{
    const int seconds = fromBcd(reg(clockSeconds) & 0x7F);
    const int minutes = fromBcd(reg(clockMinutes) & 0x7F);
    const int hours = hoursFromRegister(reg(clockHours) & 0x7F);
    const int dayOfWeek = reg(clockDayOfWeek) & 0x07;
    const int day = fromBcd(reg(clockDay) & 0x3F);
    const int month = fromBcd(reg(clockMonth) & 0x1F);
    const int year = fromBcd(reg(clockYear));
    // CENT adds 100 years, so only 2000..2199 can be represented.
    const QDate date(2000 + year + ((reg(clockMonth) & 0x80) ? 100 : 0), month, day);
    const QTime time(hours, minutes, seconds);
    // A day of week of 0 makes the clock invalid, which stops it in advanceClock.
    m_rtcValid = year >= 0 && date.isValid() && time.isValid() && dayOfWeek >= 1;
    if (!m_rtcValid)
        return false;
    m_rtcMs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    m_twelveHourMode = reg(clockHours) & 0x40;
    // The offset keeps the written day of week. Example: writing 1 on a day with index 3 gives ((1
    // - 1 - 3) % 7 + 7) % 7 = 4, and rendering gives (3 + 4) % 7 + 1 = 1.
    m_dayOfWeekOffset = ((dayOfWeek - 1 - weekdayIndex(m_rtcMs)) % 7 + 7) % 7;
    return true;
}

QByteArray Ds1921Chip::memory()
{
    catchUp();
    return m_mem;
}

void Ds1921Chip::pokeMemory(int address, const QByteArray& bytes)
{
    const int length = std::clamp(memorySize - address, 0, int(bytes.size()));
    if (address < 0 || length == 0)
        return;
    m_mem.replace(address, length, bytes.left(length));
    // A poke that overlaps the clock registers parses them again; no other register rule applies.
    if (address <= clockYear && address + length > clockSeconds)
        parseClock();
}

void Ds1921Chip::setClock(const QDateTime& instant)
{
    // Sets 24-hour mode and day-of-week offset 0, and starts a stopped oscillator, counting its
    // second of running from now.
    m_rtcMs = SimClock::localDigitsMs(instant.toMSecsSinceEpoch());
    m_rtcValid = true;
    m_twelveHourMode = false;
    m_dayOfWeekOffset = 0;
    if (!oscillatorRunning()) {
        setReg(control, reg(control) & ~EOSC);
        m_oscillatorStartedMs = m_lastCatchUpMs;
    }
    renderClock();
}

QDateTime Ds1921Chip::clockTime()
{
    catchUp();
    // Partial seconds are dropped.
    return m_rtcValid ? SimClock::instantOfDigits(m_rtcMs / 1000 * 1000) : QDateTime();
}

void Ds1921Chip::setTemperatureSource(std::function<double(qint64)> source)
{
    m_temperatureSource = std::move(source);
}

void Ds1921Chip::queueTemperatures(const QVector<double>& celsius)
{
    m_queuedTemperatures.insert(m_queuedTemperatures.end(), celsius.begin(), celsius.end());
}

void Ds1921Chip::backdate(qint64 lineMs)
{
    // The next catch-up simulates line time from lineMs on; the oscillator start moves back with
    // it so that the one-second rule still holds.
    if (oscillatorRunning())
        m_oscillatorStartedMs = std::min(m_oscillatorStartedMs, lineMs - 1000);
    m_lastCatchUpMs = lineMs;
}

void Ds1921Chip::startMission(const MissionSetup& setup)
{
    if (reg(status) & MIP)
        endMission();
    if (!oscillatorRunning())
        setReg(control, reg(control) & ~EOSC);
    m_oscillatorStartedMs = std::min(m_oscillatorStartedMs, m_lastCatchUpMs - 1000);
    clearMemory();
    // Keeps the alarm-search enables and sets RO as asked; EOSC, EM and EMCLR end up 0.
    const quint8 controlValue = quint8((reg(control) & (TLS | THS | TAS)) | (setup.rollover ? RO : 0));
    // Low and high thresholds are written as one two-byte write.
    writeRegisters(lowThreshold, bytesOf({setup.lowCode, setup.highCode}));
    writeRegisters(control, bytesOf({controlValue}));
    // The third byte lands on the status register, and writing 0 there clears the alarm flags.
    writeRegisters(startDelay, bytesOf({setup.delayMinutes & 0xFF, setup.delayMinutes >> 8, 0}));
    // The sample rate is written last, because that write starts the mission once everything else
    // is set.
    writeRegisters(sampleRate, bytesOf({setup.rateMinutes}));
}
