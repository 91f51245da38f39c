/*
 * Emulates a DS1922/DS1923-family logger whose whole address space lives in one byte array holding
 * memory, registers, calibration and data log. exchange hands out queued response bytes first;
 * otherwise receive feeds the byte to the handler of the current phase, which beginCommand sets
 * from each command byte. Time-driven behaviour is lazy: catchUp replays start-delay ticks and
 * samples from the line clock and runs at reset, at each command, at each page read and at alarm
 * search. The clock is a base chip-second count plus the line millisecond it was taken at;
 * storeRtc renders it into the BCD registers.
 */
#include "sim/chips/Ds1922Chip.h"

#include "core/Crc16.h"
#include "line/OneWireCrc.h"
#include "sim/SimClock.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {

// Memory map [DS1922L data sheet p.16].
constexpr int pageSize = 32;
// The register page starts here; every address below it is general-purpose memory, writable at any
// time.
constexpr int registerPages = 0x0200;
// The two calibration pages, 240h..27Fh, count as plain writable memory for a copy even during a
// mission.
constexpr int calibrationPage = 0x0240;
constexpr int calibrationCopy = 0x0260;
// A copy targeting this address or above is refused, and the area starts out as FFh.
constexpr int reservedArea = 0x0280;
// Temperature entries start here; where humidity entries start depends on the log layout.
constexpr int dataLog = 0x1000;

// Registers.
constexpr int rtcRegister = 0x200;
// Two bytes, low first; storeRegister keeps only 6 bits of the high byte, making a 14-bit rate.
constexpr int sampleRateRegister = 0x206;
constexpr int temperatureLowThreshold = 0x208;
constexpr int temperatureHighThreshold = 0x209;
constexpr int humidityLowThreshold = 0x20A;
constexpr int humidityHighThreshold = 0x20B;
constexpr int latestTemperature = 0x20C;
constexpr int latestHumidity = 0x20E;
constexpr int temperatureAlarmEnable = 0x210;
constexpr int humidityAlarmEnable = 0x211;
constexpr int rtcControl = 0x212;
constexpr int missionControl = 0x213;
constexpr int alarmStatus = 0x214;
constexpr int generalStatus = 0x215;
// This and the two samples counters are 24-bit little-endian values read by counter24.
constexpr int startDelayCounter = 0x216;
constexpr int missionTimestamp = 0x219;
constexpr int missionSamplesCounter = 0x220;
constexpr int deviceSamplesCounter = 0x223;
constexpr int deviceConfiguration = 0x226;
constexpr int passwordControl = 0x227;
constexpr int readPasswordRegister = 0x228;
constexpr int fullPasswordRegister = 0x230;
// The first address past the password registers; isWritable lets a copy reach the password area
// only below it.
constexpr int unusedRegisters = 0x238;

// Bits.
constexpr quint8 lowAlarmBit = 0x01; // ETLA / EHLA
constexpr quint8 highAlarmBit = 0x02; // ETHA / EHHA
constexpr quint8 oscillatorBit = 0x01; // EOSC, 1 = running
constexpr quint8 secondsRateBit = 0x02; // EHSS
constexpr quint8 logTemperatureBit = 0x01; // ETL
constexpr quint8 logHumidityBit = 0x02; // EHL
constexpr quint8 temperature16Bit = 0x04; // TLFS
constexpr quint8 humidity16Bit = 0x08; // HLFS
constexpr quint8 rolloverBit = 0x10; // RO
constexpr quint8 startOnAlarmBit = 0x20; // SUTA
constexpr quint8 temperatureLowFlag = 0x01;
constexpr quint8 temperatureHighFlag = 0x02;
constexpr quint8 humidityLowFlag = 0x04;
constexpr quint8 humidityHighFlag = 0x08;
constexpr quint8 batteryOnResetFlag = 0x80;
constexpr quint8 missionInProgressBit = 0x02; // MIP
constexpr quint8 memoryClearedBit = 0x08; // MEMCLR
constexpr quint8 waitingForAlarmBit = 0x10; // WFTA
// Passwords are checked only when the control byte holds exactly this value; any other value
// leaves them off.
constexpr quint8 passwordsEnabledPattern = 0xAA;

// Function commands [DS1922L data sheet p.45-47].
constexpr quint8 writeScratchpadCommand = 0x0F;
constexpr quint8 readScratchpadCommand = 0xAA;
constexpr quint8 copyScratchpadCommand = 0x99;
constexpr quint8 readMemoryCommand = 0x69;
constexpr quint8 clearMemoryCommand = 0x96;
constexpr quint8 forcedConversionCommand = 0x55;
constexpr quint8 startMissionCommand = 0xCC;
constexpr quint8 stopMissionCommand = 0x33;

constexpr qint64 minuteMs = 60000;

// The inverted CRC as the chip sends it, low byte first.
QByteArray invertedCrc(quint16 crc)
{
    // The complement goes out low byte first; CRC 1234h is sent as CBh, EDh.
    const quint16 sent = quint16(~crc);
    QByteArray bytes;
    bytes.append(char(sent & 0xFF));
    bytes.append(char(sent >> 8));
    return bytes;
}

quint8 toBcd(int value)
{
    // Valid for 0..99; 59 becomes 59h.
    return quint8(((value / 10) << 4) | (value % 10));
}
int fromBcd(quint8 value)
{
    // The nibbles are not checked, so 1Ah decodes to 20. The date and time validity checks in
    // loadRtcFromRegisters catch some such values.
    return (value >> 4) * 10 + (value & 0x0F);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds toward negative infinity, so -1500/1000 gives -2, where plain division would give -1.
    // This keeps chip seconds correct for line times before the base.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Log layout per enabled channels and entry sizes [DS2422 data sheet Fig.10].
struct LogLayout
{
    // Bytes per entry for each channel (0 means not logged), the entry count the log holds, and
    // the absolute address of the first humidity entry (0 when humidity isn't logged).
    int temperatureBytes;
    int humidityBytes;
    int capacity;
    int humidityBase;
};

// Looked up by the pair of entry sizes; for example, 16-bit temperature alone holds 4096 entries
// of 2 bytes. A pair not listed, such as no channel enabled, gives capacity 0 and stops sampling.
constexpr LogLayout logLayouts[] = {
    {1, 0, 8192, 0},      {2, 0, 4096, 0},      {0, 1, 8192, 0x1000}, {0, 2, 4096, 0x1000},
    {1, 1, 4096, 0x2000}, {2, 2, 2048, 0x2000}, {1, 2, 2560, 0x1A00}, {2, 1, 2560, 0x2400},
};

// Factory calibration of a typical chip: reference and measured temperatures (°C) at the
// cold and hot points, and for the DS1923 the humidity words of the 20/60/90 %RH points.
struct DefaultCalibration
{
    // The configuration byte the entry applies to, and its cold and hot reference/measured
    // temperature pairs.
    quint8 configuration;
    double tr2, tc2, tr3, tc3;
};

// A configuration missing here, such as the DS1922E, gets no calibration words, and its two pages
// stay FFh.
constexpr DefaultCalibration defaultCalibrations[] = {
    {Ds1922Chip::DS1922L, -10.125, -10.0625, 24.625, 24.5},
    {Ds1922Chip::DS1923, -10.125, -10.0625, 24.625, 24.5},
    {Ds1922Chip::DS1922T, 30.0, 30.125, 100.0, 99.75},
    {Ds1922Chip::DS1922F, 60.0, 60.125, 140.0, 139.5},
};

// Appended after the four temperature words only for chips with a humidity channel.
constexpr quint16 defaultHumidityCalibration[] = {0x5020, 0x5080, 0x8EC0, 0x8F00, 0xBDC0, 0xBD40};

} // namespace

// Starts as a cleared chip: oscillator running, MEMCLR set and rate 0. A mission therefore needs a
// written rate and a logging channel before Start Mission is accepted.
Ds1922Chip::Ds1922Chip(SimClock& clock, const QByteArray& rom, quint8 configuration)
    : SimChip(clock)
    , m_romBytes(rom)
    , m_configuration(configuration)
    , m_memory(memorySize, char(0))
    , m_temperatureSensor([](qint64) { return 20.0; })
    , m_humiditySensor([](qint64) { return 50.0; })
    , m_scratchpad(pageSize, char(0xFF))
{
    // General-purpose memory is erased, the reserved area and the data log read FFh.
    m_memory.replace(0, registerPages, QByteArray(registerPages, char(0xFF)));
    // This covers everything from the reserved area to the end, the data log included.
    m_memory.replace(reservedArea, memorySize - reservedArea, QByteArray(memorySize - reservedArea, char(0xFF)));

    m_memory[rtcControl] = char(oscillatorBit);
    m_memory[missionControl] = char(0xC0);
    m_memory[alarmStatus] = char(0x70);
    m_memory[generalStatus] = char(0xC0 | memoryClearedBit);
    m_memory[deviceConfiguration] = char(configuration);
    setCounter24(deviceSamplesCounter, 1200); // factory tests already took samples

    // The DS1922E keeps no calibration: pages 18 and 19 are plain memory there.
    m_memory.replace(calibrationPage, 2 * pageSize, QByteArray(2 * pageSize, char(0xFF)));
    // Each temperature is stored as (t − offset) × 512 rounded; for the DS1922L, tr2 −10.125 gives
    // 30.875 × 512 = 15808 = 3DC0h.
    for (const DefaultCalibration& c : defaultCalibrations) {
        if (c.configuration != configuration)
            continue;
        QVector<quint16> words;
        for (double t : {c.tr2, c.tc2, c.tr3, c.tc3})
            words << quint16(std::lround((t - temperatureOffset()) * 512));
        if (hasHumidity())
            for (quint16 w : defaultHumidityCalibration)
                words << w;
        // Writes the words and a CRC into both calibration copies.
        setCalibration(words);
    }

    // The chip clock starts on the line's present local-time digits.
    setChipTime(clock.now());
}

// --- line ---------------------------------------------------------------------------------

void Ds1922Chip::reset()
{
    // Catches up first, so time-driven state is current before the command state and any unsent
    // response are dropped.
    catchUp();
    m_phase = Phase::Command;
    m_header.clear();
    m_pending.clear();
}

quint8 Ds1922Chip::exchange(quint8 fromMaster, bool strongPullup)
{
    // A hung chip echoes the master's byte, pulling no bit low; queued response bytes take
    // precedence over phase handling.
    Q_UNUSED(strongPullup)
    if (m_hung)
        return fromMaster;
    if (!m_pending.isEmpty())
        return transmit(fromMaster);
    return receive(fromMaster);
}

quint8 Ds1922Chip::transmit(quint8 fromMaster)
{
    // The AND models the open-drain line: a master sending FFh reads the chip's byte, and any 0
    // bit from the master stays 0.
    const quint8 byte = quint8(m_pending.at(0));
    m_pending.remove(0, 1);
    return byte & fromMaster;
}

quint8 Ds1922Chip::receive(quint8 fromMaster)
{
    switch (m_phase) {
    case Phase::Command:
        beginCommand(fromMaster);
        break;
    case Phase::WriteScratchpad:
        writeScratchpadByte(fromMaster);
        break;
    case Phase::CopyScratchpad:
        m_header.append(char(fromMaster));
        // 11 bytes: TA1, TA2, E/S and the 8-byte password.
        if (m_header.size() == 11)
            finishCopy();
        break;
    case Phase::ReadMemoryHeader:
        m_header.append(char(fromMaster));
        // 10 bytes: a little-endian address followed by the 8-byte password.
        if (m_header.size() == 10)
            finishReadMemoryHeader();
        break;
    case Phase::ReadMemory:
        // Once the queued page and its CRC are out, the next master byte queues the following page
        // and returns that page's first byte in the same call. Past the end of memory the chip
        // goes quiet.
        if (m_readAddress >= memorySize) {
            m_phase = Phase::Silent;
            break;
        }
        queueReadMemoryPage();
        return transmit(fromMaster);
    case Phase::PasswordCommand:
        m_header.append(char(fromMaster));
        // After nine bytes, finishPasswordCommand takes the first eight as the password.
        if (m_header.size() == 9)
            finishPasswordCommand();
        break;
    case Phase::ForcedConversion:
        // The conversion runs on the byte after the command byte, and the chip goes quiet whatever
        // the outcome.
        m_phase = Phase::Silent;
        forcedConversion();
        break;
    case Phase::AaLoop:
        // After a successful copy, every read returns the AAh pattern ANDed with the master's
        // byte.
        return 0xAA & fromMaster;
    case Phase::Silent:
        break;
    }
    return fromMaster;
}

void Ds1922Chip::beginCommand(quint8 byte)
{
    // Catches up before dispatching, so a command sees registers and counters as of now.
    catchUp();
    m_command = byte;
    m_header.clear();
    switch (byte) {
    case writeScratchpadCommand:
        m_phase = Phase::WriteScratchpad;
        break;
    case readScratchpadCommand: {
        // TA1, TA2, E/S, the scratchpad from the target offset to its end, inverted CRC.
        const quint8 es = endStatus();
        QByteArray frame;
        frame.append(char(m_ta1)).append(char(m_ta2)).append(char(es));
        frame.append(m_scratchpad.mid(m_ta1 & 0x1F));
        m_pending = frame + invertedCrc(crc16(QByteArray(1, char(readScratchpadCommand)) + frame, 0));
        m_phase = Phase::Silent;
        break;
    }
    case copyScratchpadCommand:
        m_phase = Phase::CopyScratchpad;
        break;
    case readMemoryCommand:
        m_phase = Phase::ReadMemoryHeader;
        break;
    case clearMemoryCommand:
    case startMissionCommand:
    case stopMissionCommand:
        m_phase = Phase::PasswordCommand;
        break;
    case forcedConversionCommand:
        m_phase = Phase::ForcedConversion;
        break;
    default:
        // Unknown command: the violation is recorded and the chip stays quiet until the next
        // reset.
        goSilent(QStringLiteral("DS1922: unknown function command %1").arg(byte, 2, 16, QLatin1Char('0')));
        break;
    }
}

void Ds1922Chip::goSilent(const QString& violation)
{
    if (!violation.isEmpty())
        recordViolation(violation);
    m_phase = Phase::Silent;
    // Drops any half-sent response so nothing more reaches the line.
    m_pending.clear();
}

// --- scratchpad -----------------------------------------------------------------------------

void Ds1922Chip::writeScratchpadByte(quint8 byte)
{
    // The first two bytes set the target address, clear the AA flag and seed the CRC with the
    // command and address. Data then fills from the target offset, and the ending offset follows
    // the last byte written. With TA1 = 1Ch, the fourth data byte lands at 1Fh and triggers the
    // CRC. If the master stops earlier, no CRC is sent.
    m_header.append(char(byte));
    if (m_header.size() == 2) {
        m_ta1 = quint8(m_header.at(0));
        m_ta2 = quint8(m_header.at(1));
        m_writeOffset = m_ta1 & 0x1F;
        m_authorizationAccepted = false;
        m_writeCrc = crc16(QByteArray(1, char(writeScratchpadCommand)) + m_header, 0);
        return;
    }
    // Only one byte has arrived so far, so there is nothing to store yet.
    if (m_header.size() < 2)
        return;
    m_scratchpad[m_writeOffset] = char(byte);
    m_endingOffset = quint8(m_writeOffset);
    m_writeCrc = crc16Update(m_writeCrc, byte);
    if (m_writeOffset == 0x1F) {
        // A full scratchpad answers with the CRC of everything received, then goes quiet.
        m_pending = invertedCrc(m_writeCrc);
        m_phase = Phase::Silent;
        return;
    }
    ++m_writeOffset;
}

// E/S is what finishCopy expects back as the third authorization byte.
quint8 Ds1922Chip::endStatus() const
{
    // AA, then PF (always 0: the line moves whole bytes), then the ending offset.
    return quint8((m_authorizationAccepted ? 0x80 : 0) | m_endingOffset);
}

void Ds1922Chip::finishCopy()
{
    // The checks run in order: full password when enabled, TA1/TA2/E/S echo, ending offset 1Fh,
    // register page during a mission, reserved area. Each failure records a violation and silences
    // the chip.
    const QByteArray password = m_header.mid(3, 8);
    if (passwordsEnabled() && !isFullPassword(password)) {
        goSilent(QStringLiteral("DS1922: copy scratchpad with a wrong full-access password"));
        return;
    }
    if (quint8(m_header.at(0)) != m_ta1 || quint8(m_header.at(1)) != m_ta2 || quint8(m_header.at(2)) != endStatus()) {
        goSilent(QStringLiteral("DS1922: copy scratchpad with an authorization code that does not match"));
        return;
    }
    // The copy only works when the scratchpad was written up to its last byte [DS2422 p.27].
    if (m_endingOffset != 0x1F) {
        goSilent(QStringLiteral("DS1922: copy scratchpad with ending offset %1h, not 1Fh")
                     .arg(m_endingOffset, 2, 16, QLatin1Char('0')));
        return;
    }
    // Page base of the target; TA2 = 02h, TA1 = 06h gives 200h, with the copy starting at offset
    // 6.
    const int target = ((m_ta2 << 8) | m_ta1) & ~0x1F;
    const bool registerPage = target >= registerPages && target < calibrationPage;
    if (registerPage && missionInProgress()) {
        goSilent(QStringLiteral("DS1922: copy scratchpad to a register page during a mission"));
        return;
    }
    if (target >= reservedArea) {
        goSilent(
            QStringLiteral("DS1922: copy scratchpad to read-only memory at %1h").arg(target, 4, 16, QLatin1Char('0')));
        return;
    }

    // The chip time is taken before the registers change. It becomes the new base, so the clock
    // continues from its old value unless the clock bytes were written.
    const qint64 now = m_clock.nowMs();
    const qint64 rtcNow = chipSecondsAt(now);
    bool rtcWritten = false;
    for (int offset = m_ta1 & 0x1F; offset <= m_endingOffset; ++offset) {
        const int address = target + offset;
        if (!isWritable(address))
            continue; // read-only bytes inside a register-page write are ignored
        storeRegister(address, quint8(m_scratchpad.at(offset)));
        rtcWritten = rtcWritten || (address >= rtcRegister && address < sampleRateRegister);
    }
    // The clock keeps running (or stays stopped) from the value it now holds.
    m_rtcBaseSeconds = rtcNow;
    m_rtcBaseMs = now;
    // A valid written date replaces the base seconds; an invalid one keeps the pre-copy time.
    // storeRtc then rewrites all six registers from the base, discarding bits outside the format.
    if (rtcWritten && !loadRtcFromRegisters())
        recordViolation(QStringLiteral("DS1922: invalid date written to the real-time clock"));
    storeRtc(now);

    // The AA flag shows in later E/S reads, and the copy ends in the AAh loop.
    m_authorizationAccepted = true;
    m_phase = Phase::AaLoop;
}

bool Ds1922Chip::isWritable(int address) const
{
    // General-purpose and calibration pages are writable even during a mission. In the register
    // page, only the listed ranges are writable, and only without a mission: 200h..20Bh,
    // 210h..213h, 216h..218h and 227h..237h.
    if (address < registerPages || (address >= calibrationPage && address < reservedArea))
        return true;
    if (address >= calibrationPage || missionInProgress())
        return false;
    return (address >= rtcRegister && address <= humidityHighThreshold)
        || (address >= temperatureAlarmEnable && address <= missionControl)
        || (address >= startDelayCounter && address < missionTimestamp)
        || (address >= passwordControl && address < unusedRegisters);
}

void Ds1922Chip::storeRegister(int address, quint8 value)
{
    // Masks each register to its defined bits. Mission control keeps its top two bits set and,
    // without a humidity channel, loses the humidity bits. The hours byte sets the 12-hour flag
    // used when rendering the clock.
    switch (address) {
    case sampleRateRegister + 1:
        value &= 0x3F; // 14-bit sample rate
        break;
    case temperatureAlarmEnable:
    case humidityAlarmEnable:
        value &= lowAlarmBit | highAlarmBit;
        break;
    case rtcControl:
        value &= oscillatorBit | secondsRateBit;
        break;
    case missionControl:
        value = quint8((value & 0x3F) | 0xC0);
        if (!hasHumidity())
            value &= quint8(~(logHumidityBit | humidity16Bit));
        break;
    case rtcRegister + 2:
        m_rtcTwelveHour = value & 0x40;
        break;
    default:
        break;
    }
    m_memory[address] = char(value);
}

// --- read memory ------------------------------------------------------------------------------

void Ds1922Chip::finishReadMemoryHeader()
{
    const int address = quint8(m_header.at(0)) | (quint8(m_header.at(1)) << 8);
    const QByteArray password = m_header.mid(2, 8);
    // When passwords are on, either the read or the full password opens reads.
    if (passwordsEnabled() && !isReadPassword(password) && !isFullPassword(password)) {
        goSilent(QStringLiteral("DS1922: read memory with a wrong password"));
        return;
    }
    // An address at or past the end of memory is refused before any data is sent.
    if (address >= memorySize) {
        goSilent(QStringLiteral("DS1922: read memory beyond the end of memory"));
        return;
    }
    m_readAddress = address;
    m_firstPage = true;
    m_phase = Phase::ReadMemory;
}

void Ds1922Chip::queueReadMemoryPage()
{
    catchUp();
    // Reads run only to the end of the current 32-byte page; starting at 20Ch gives the 20 bytes
    // 20Ch..21Fh, then the CRC.
    const int pageEnd = (m_readAddress | 0x1F) + 1;
    QByteArray data;
    for (int address = m_readAddress; address < pageEnd; ++address)
        data.append(char(readByte(address)));
    // The first CRC covers the command and the address (never the password), later ones
    // only their page.
    quint16 crc = 0;
    // The first page's CRC also covers the command and address bytes.
    if (m_firstPage)
        crc = crc16(QByteArray(1, char(readMemoryCommand)) + m_header.left(2), 0);
    crc = crc16(data, crc);
    // A page for which takeCrcFault answers true gets one CRC bit flipped before inversion.
    if (takeCrcFault(m_readAddress / pageSize))
        crc ^= 0x0100;
    m_pending = data + invertedCrc(crc);
    m_readAddress = pageEnd;
    m_firstPage = false;
}

quint8 Ds1922Chip::readByte(int address) const
{
    // The password registers and the unused area up to the calibration page read 00h, whatever
    // they hold.
    if (address >= readPasswordRegister && address < calibrationPage)
        return 0x00; // passwords and the unused registers read 00h
    if (address == 0x21F)
        return 0x00;
    return quint8(m_memory.at(address));
}

QByteArray Ds1922Chip::readableMemory()
{
    // Returns the image a master read would deliver now, so catchUp runs first.
    catchUp();
    QByteArray image;
    image.reserve(memorySize);
    for (int address = 0; address < memorySize; ++address)
        image.append(char(readByte(address)));
    return image;
}

// --- commands with password -----------------------------------------------------------------

void Ds1922Chip::finishPasswordCommand()
{
    // The phase goes silent first, so every outcome, refusal included, ends the command.
    m_phase = Phase::Silent;
    const QByteArray password = m_header.left(8);
    if (passwordsEnabled() && !isFullPassword(password)) {
        recordViolation(QStringLiteral("DS1922: command %1h with a wrong full-access password")
                            .arg(m_command, 2, 16, QLatin1Char('0')));
        return;
    }
    switch (m_command) {
    case clearMemoryCommand:
        if (missionInProgress()) {
            recordViolation(QStringLiteral("DS1922: clear memory during a mission"));
            return;
        }
        clearMemory();
        break;
    case startMissionCommand:
        if (!startMissionAt(m_clock.nowMs()))
            recordViolation(QStringLiteral("DS1922: start mission refused"));
        break;
    case stopMissionCommand:
        if (!missionInProgress()) {
            recordViolation(QStringLiteral("DS1922: stop mission without a mission in progress"));
            return;
        }
        stopMission();
        break;
    default:
        break;
    }
}

void Ds1922Chip::clearMemory()
{
    // Timestamp, mission samples counter and the alarm flags; MEMCLR set [DS1922L p.23].
    m_memory.replace(missionTimestamp, 6, QByteArray(6, char(0)));
    setCounter24(missionSamplesCounter, 0);
    m_memory[alarmStatus] = char(quint8(m_memory.at(alarmStatus))
                                 & ~(temperatureLowFlag | temperatureHighFlag | humidityLowFlag | humidityHighFlag));
    m_memory[generalStatus] = char(quint8(m_memory.at(generalStatus)) | memoryClearedBit);
}

bool Ds1922Chip::startMissionAt(qint64 lineMs)
{
    // Refused while a mission runs, without MEMCLR, with no logging channel, with the oscillator
    // stopped, or with rate 0.
    const quint8 control = peek(missionControl);
    const quint16 rate = quint16(peek(sampleRateRegister) | (peek(sampleRateRegister + 1) << 8));
    if (missionInProgress() || !(peek(generalStatus) & memoryClearedBit)
        || !(control & (logTemperatureBit | logHumidityBit)) || !(peek(rtcControl) & oscillatorBit) || rate == 0)
        return false;

    quint8 status = quint8((peek(generalStatus) | missionInProgressBit) & ~memoryClearedBit);
    if (control & startOnAlarmBit)
        status |= waitingForAlarmBit;
    m_memory[generalStatus] = char(status);

    // The delay counts down once a minute; the first sample (or alarm test) comes when it
    // reaches zero.
    const quint32 delay = counter24(startDelayCounter);
    m_nextDelayTickMs = lineMs + minuteMs;
    m_nextSampleMs = lineMs + qint64(delay) * minuteMs;
    catchUp();
    return true;
}

void Ds1922Chip::stopMission()
{
    // WFTA stays as it is [DS1922L p.23].
    m_memory[generalStatus] = char(peek(generalStatus) & ~missionInProgressBit);
}

// The latest-value registers and the device counter change, but the log does not. A temperature
// alarm here clears WFTA.
void Ds1922Chip::forcedConversion()
{
    if (missionInProgress()) {
        recordViolation(QStringLiteral("DS1922: forced conversion during a mission"));
        return;
    }
    if (!(peek(rtcControl) & oscillatorBit)) {
        // A conversion with the oscillator stopped leaves the chip unusable [DS1922L p.18].
        recordViolation(QStringLiteral("DS1922: forced conversion with the oscillator stopped"));
        // Once set, exchange echoes every byte, and nothing here clears the flag.
        m_hung = true;
        return;
    }
    const qint64 now = m_clock.nowMs();
    // Uses the 16-bit format regardless of the mission-control format bits.
    const quint16 temperature = convertTemperature(m_temperatureSensor(now), true);
    m_memory[latestTemperature] = char(temperature & 0xFF);
    m_memory[latestTemperature + 1] = char(temperature >> 8);
    quint16 humidity = 0;
    if (hasHumidity()) {
        humidity = convertHumidity(m_humiditySensor(now), true);
        m_memory[latestHumidity] = char(humidity & 0xFF);
        m_memory[latestHumidity + 1] = char(humidity >> 8);
    }
    setCounter24(deviceSamplesCounter, counter24(deviceSamplesCounter) + 1);
    if (compareAlarms(quint8(temperature >> 8), quint8(humidity >> 8), true, hasHumidity()))
        m_memory[generalStatus] = char(peek(generalStatus) & ~waitingForAlarmBit);
}

// --- mission ------------------------------------------------------------------------------------

void Ds1922Chip::catchUp()
{
    const qint64 now = m_clock.nowMs();
    // First the start delay is counted down, then samples are taken one by one until the next is
    // in the future or the mission ends. Example: delay 2, next tick at t0+60 s, now t0+150 s:
    // ticks = min(2, 90000/60000 + 1) = 2, so the delay reaches 0 and the sample due at t0+120 s
    // is taken.
    while (missionInProgress()) {
        const quint32 delay = counter24(startDelayCounter);
        if (delay > 0 && m_nextDelayTickMs <= now) {
            // Every minute passed counts the delay down at once.
            const auto ticks = quint32(std::min<qint64>(delay, (now - m_nextDelayTickMs) / minuteMs + 1));
            setCounter24(startDelayCounter, delay - ticks);
            m_nextDelayTickMs += qint64(ticks) * minuteMs;
            continue;
        }
        // A sample rate overwritten with 0 behind the chip's back would never move on, and
        // registers naming no log layout have nowhere to put a sample.
        if (delay > 0 || m_nextSampleMs > now || intervalMs() <= 0 || logCapacity() <= 0)
            break;
        // Skipping happens before the first replayed sample, so a long absence costs at most
        // maxCaughtUpSamples sensor reads.
        skipUnkeptSamples(now);
        takeSample(m_nextSampleMs);
        m_nextSampleMs += intervalMs();
    }
    storeRtc(now);
}

void Ds1922Chip::skipUnkeptSamples(qint64 now)
{
    // Counts the samples due up to now. Skipping applies only when more than maxCaughtUpSamples
    // are due and the chip is either waiting for an alarm or its log is already full. A log still
    // filling replays every sample.
    const qint64 due = (now - m_nextSampleMs) / intervalMs() + 1;
    const bool waiting = peek(generalStatus) & waitingForAlarmBit;
    const bool ringFull = counter24(missionSamplesCounter) >= quint32(logCapacity());
    if (due <= maxCaughtUpSamples || !(waiting || ringFull))
        return;
    const qint64 skipped = due - maxCaughtUpSamples;
    // Skipped samples still count, masked to 24 bits. The mission counter advances so later
    // entries land at the ring index they would have had.
    setCounter24(deviceSamplesCounter, quint32((counter24(deviceSamplesCounter) + skipped) & 0xFFFFFF));
    if (!waiting)
        setCounter24(missionSamplesCounter, quint32((counter24(missionSamplesCounter) + skipped) & 0xFFFFFF));
    m_nextSampleMs += skipped * intervalMs();
}

qint64 Ds1922Chip::intervalMs() const
{
    // The rate is scaled by seconds when EHSS is set and by minutes otherwise; rate 10 without
    // EHSS gives 600000 ms.
    const qint64 rate = peek(sampleRateRegister) | (peek(sampleRateRegister + 1) << 8);
    return rate * ((peek(rtcControl) & secondsRateBit) ? 1000 : minuteMs);
}

int Ds1922Chip::logCapacity() const
{
    const quint8 control = peek(missionControl);
    // Entry sizes per channel, 0 when a channel is off, matched against logLayouts.
    const int t = (control & logTemperatureBit) ? ((control & temperature16Bit) ? 2 : 1) : 0;
    const int h = (control & logHumidityBit) ? ((control & humidity16Bit) ? 2 : 1) : 0;
    for (const LogLayout& layout : logLayouts)
        if (layout.temperatureBytes == t && layout.humidityBytes == h)
            return layout.capacity;
    return 0;
}

int Ds1922Chip::humidityLogBase() const
{
    const quint8 control = peek(missionControl);
    const int t = (control & logTemperatureBit) ? ((control & temperature16Bit) ? 2 : 1) : 0;
    const int h = (control & logHumidityBit) ? ((control & humidity16Bit) ? 2 : 1) : 0;
    for (const LogLayout& layout : logLayouts)
        if (layout.temperatureBytes == t && layout.humidityBytes == h)
            return layout.humidityBase;
    // Falls back to the temperature log base when no layout matches.
    return dataLog;
}

void Ds1922Chip::waitForAlarm(qint64 lineMs)
{
    // Start upon temperature alarm: test the temperature at the sample rate; the mission
    // proper (timestamp and first entry) begins one period after the alarm [DS2422 p.25].
    const quint16 temperature
        = convertTemperature(m_temperatureSensor(lineMs), peek(missionControl) & temperature16Bit);
    m_memory[latestTemperature] = char(temperature & 0xFF);
    m_memory[latestTemperature + 1] = char(temperature >> 8);
    setCounter24(deviceSamplesCounter, counter24(deviceSamplesCounter) + 1);
    if (compareAlarms(quint8(temperature >> 8), 0, true, false))
        m_memory[generalStatus] = char(peek(generalStatus) & ~waitingForAlarmBit);
}

void Ds1922Chip::takeSample(qint64 lineMs)
{
    // While WFTA is set, a sample only tests the alarm.
    if (peek(generalStatus) & waitingForAlarmBit) {
        waitForAlarm(lineMs);
        return;
    }
    const quint8 control = peek(missionControl);
    const quint32 count = counter24(missionSamplesCounter);
    const int capacity = logCapacity();
    // The mission timestamp is written with the chip time of the first logged sample.
    if (count == 0)
        writeBcdTime(missionTimestamp, chipSecondsAt(lineMs));

    const bool logsTemperature = control & logTemperatureBit;
    const bool logsHumidity = control & logHumidityBit;
    // The entry index wraps at capacity; with rollover, entry 4096 of a 4096-entry log overwrites
    // entry 0.
    const int index = int(count % quint32(capacity));
    quint16 temperature = 0;
    quint16 humidity = 0;
    if (logsTemperature) {
        const bool wide = control & temperature16Bit;
        temperature = convertTemperature(m_temperatureSensor(lineMs), wide);
        m_memory[latestTemperature] = char(temperature & 0xFF);
        m_memory[latestTemperature + 1] = char(temperature >> 8);
        storeEntry(dataLog, wide ? 2 : 1, index, temperature);
    }
    if (logsHumidity) {
        const bool wide = control & humidity16Bit;
        humidity = convertHumidity(m_humiditySensor(lineMs), wide);
        m_memory[latestHumidity] = char(humidity & 0xFF);
        m_memory[latestHumidity + 1] = char(humidity >> 8);
        storeEntry(humidityLogBase(), wide ? 2 : 1, index, humidity);
    }
    // Only the high bytes are compared with the thresholds; a channel that isn't logged passes 0
    // and is skipped.
    compareAlarms(quint8(temperature >> 8), quint8(humidity >> 8), logsTemperature, logsHumidity);
    setCounter24(missionSamplesCounter, count + 1);
    setCounter24(deviceSamplesCounter, counter24(deviceSamplesCounter) + 1);

    // Without rollover the mission ends once the log is full.
    if (!(control & rolloverBit) && count + 1 >= quint32(capacity))
        stopMission();
}

bool Ds1922Chip::compareAlarms(quint8 temperatureHigh, quint8 humidityHigh, bool withTemperature, bool withHumidity)
{
    // Flags are ORed into the alarm status and stay set until clearMemory. The return value
    // reports only a temperature flag raised by this call.
    quint8 flags = 0;
    const quint8 temperatureEnable = peek(temperatureAlarmEnable);
    const quint8 humidityEnable = peek(humidityAlarmEnable);
    if (withTemperature) {
        if ((temperatureEnable & lowAlarmBit) && temperatureHigh <= peek(temperatureLowThreshold))
            flags |= temperatureLowFlag;
        if ((temperatureEnable & highAlarmBit) && temperatureHigh >= peek(temperatureHighThreshold))
            flags |= temperatureHighFlag;
    }
    if (withHumidity) {
        if ((humidityEnable & lowAlarmBit) && humidityHigh <= peek(humidityLowThreshold))
            flags |= humidityLowFlag;
        if ((humidityEnable & highAlarmBit) && humidityHigh >= peek(humidityHighThreshold))
            flags |= humidityHighFlag;
    }
    m_memory[alarmStatus] = char(peek(alarmStatus) | flags);
    return flags & (temperatureLowFlag | temperatureHighFlag);
}

void Ds1922Chip::storeEntry(int base, int entrySize, int index, quint16 code)
{
    // 16-bit code ABCDh is stored as ABh, CDh. An 8-bit code keeps only its high byte, so 5A00h is
    // stored as 5Ah.
    const int address = base + index * entrySize;
    m_memory[address] = char(code >> 8); // 16-bit entries: most significant byte first
    if (entrySize == 2)
        m_memory[address + 1] = char(code & 0xFF);
}

double Ds1922Chip::temperatureOffset() const
{
    // The default branch covers the DS1922L, the DS1923 and any other configuration value.
    switch (m_configuration) {
    case DS1922T:
        return -1.0;
    case DS1922E:
    case DS1922F:
        return 14.0;
    default:
        return -41.0;
    }
}

quint16 Ds1922Chip::convertTemperature(double celsius, bool sixteenBit) const
{
    // °C = TRH/2 + offset + TRL/512; 11 valid bits in 16-bit mode [DS1922L p.20].
    const double steps = celsius - temperatureOffset();
    if (sixteenBit)
        return quint16(std::clamp<long>(std::lround(steps * 16), 0, 2047) << 5);
    return quint16(std::clamp<long>(std::lround(steps * 2), 0, 255) << 8);
}

quint16 Ds1922Chip::convertHumidity(double percent, bool sixteenBit) const
{
    // Sensor voltage = %RH × 0.0307 + 0.958, digitized against 5.02 V [DS1923 p.19].
    const double volts = percent * 0.0307 + 0.958;
    if (sixteenBit)
        return quint16(std::clamp<long>(std::lround(volts * 4096 / 5.02), 0, 4095) << 4);
    return quint16(std::clamp<long>(std::lround(volts * 256 / 5.02), 0, 255) << 8);
}

bool Ds1922Chip::alarmSearchCondition()
{
    // Alarm search answers true on the battery-on-reset flag or on any alarm flag whose enable bit
    // is set.
    catchUp();
    const quint8 status = peek(alarmStatus);
    const quint8 temperatureEnable = peek(temperatureAlarmEnable);
    const quint8 humidityEnable = peek(humidityAlarmEnable);
    return (status & batteryOnResetFlag) || ((status & temperatureLowFlag) && (temperatureEnable & lowAlarmBit))
        || ((status & temperatureHighFlag) && (temperatureEnable & highAlarmBit))
        || ((status & humidityLowFlag) && (humidityEnable & lowAlarmBit))
        || ((status & humidityHighFlag) && (humidityEnable & highAlarmBit));
}

// --- passwords ----------------------------------------------------------------------------------

bool Ds1922Chip::passwordsEnabled() const
{
    return peek(passwordControl) == passwordsEnabledPattern;
}
bool Ds1922Chip::isReadPassword(const QByteArray& password) const
{
    return password == m_memory.mid(readPasswordRegister, 8);
}
bool Ds1922Chip::isFullPassword(const QByteArray& password) const
{
    return password == m_memory.mid(fullPasswordRegister, 8);
}
bool Ds1922Chip::missionInProgress() const
{
    return peek(generalStatus) & missionInProgressBit;
}

void Ds1922Chip::setPasswords(const QByteArray& readPassword, const QByteArray& fullPassword, bool enabled)
{
    m_memory[passwordControl] = char(enabled ? passwordsEnabledPattern : 0x00);
    // Each password is cut or zero-padded to 8 bytes.
    m_memory.replace(readPasswordRegister, 8, readPassword.leftJustified(8, char(0), true));
    m_memory.replace(fullPasswordRegister, 8, fullPassword.leftJustified(8, char(0), true));
}

// --- setup hooks --------------------------------------------------------------------------------

void Ds1922Chip::poke(int address, const QByteArray& bytes)
{
    // The clock base is not reloaded from poked clock bytes; only the 12-hour flag follows, when
    // the hours byte lies inside the poked range.
    m_memory.replace(address, bytes.size(), bytes);
    if (address <= rtcRegister + 2 && address + bytes.size() > rtcRegister + 2)
        m_rtcTwelveHour = peek(rtcRegister + 2) & 0x40;
}

void Ds1922Chip::setCalibration(const QVector<quint16>& words)
{
    QByteArray page(pageSize, char(0));
    // At most 15 big-endian words fit, in bytes 0..29. Byte 30 stays 0, and byte 31 holds the CRC8
    // of the first 31 bytes.
    for (int i = 0; i < words.size() && i < 15; ++i) {
        page[2 * i] = char(words[i] >> 8);
        page[2 * i + 1] = char(words[i] & 0xFF);
    }
    page[pageSize - 1] = char(OneWireCrc::crc8(page.left(pageSize - 1)));
    m_memory.replace(calibrationPage, pageSize, page);
    m_memory.replace(calibrationCopy, pageSize, page);
}

// --- real-time clock ----------------------------------------------------------------------------

qint64 Ds1922Chip::chipSecondsAt(qint64 lineMs) const
{
    // With the oscillator stopped, the time is frozen at the base. Otherwise it advances in whole
    // seconds; base 100 s at 5000 ms, read at 7999 ms, gives 102.
    if (!(peek(rtcControl) & oscillatorBit))
        return m_rtcBaseSeconds;
    return m_rtcBaseSeconds + floorDiv(lineMs - m_rtcBaseMs, 1000);
}

void Ds1922Chip::setChipTime(const QDateTime& instant)
{
    setChipTime(instant, m_clock.nowMs());
}

void Ds1922Chip::setChipTime(const QDateTime& instant, qint64 lineMs)
{
    // The local-time digits are taken as UTC seconds, so later arithmetic meets no daylight-saving
    // jump.
    m_rtcBaseSeconds = floorDiv(SimClock::localDigitsMs(instant.toMSecsSinceEpoch()), 1000);
    m_rtcBaseMs = lineMs;
    storeRtc(m_clock.nowMs());
}

void Ds1922Chip::setOscillatorRunning(bool running)
{
    // Rebasing first keeps the time before the change and excludes any stopped interval from later
    // reads.
    const qint64 now = m_clock.nowMs();
    m_rtcBaseSeconds = chipSecondsAt(now);
    m_rtcBaseMs = now;
    m_memory[rtcControl] = char(running ? (peek(rtcControl) | oscillatorBit) : (peek(rtcControl) & ~oscillatorBit));
}

QDateTime Ds1922Chip::chipTime()
{
    // Converts the digit seconds back to the instant they show in local time.
    catchUp();
    return SimClock::instantOfDigits(chipSecondsAt(m_clock.nowMs()) * 1000);
}

void Ds1922Chip::storeRtc(qint64 lineMs)
{
    writeBcdTime(rtcRegister, chipSecondsAt(lineMs));
}

void Ds1922Chip::writeBcdTime(int address, qint64 chipSeconds)
{
    // Seconds, minutes, hours, date, month, year; no day of week on this family.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(chipSeconds, Qt::UTC);
    // In 12-hour mode, 13h renders as 61h (12-hour, PM, 1) and 0h as 52h (12 AM); only two year
    // digits are stored.
    quint8 hours = toBcd(t.time().hour());
    if (m_rtcTwelveHour) {
        const int h = t.time().hour();
        hours = quint8(0x40 | (h >= 12 ? 0x20 : 0) | toBcd(h % 12 == 0 ? 12 : h % 12));
    }
    m_memory[address] = char(toBcd(t.time().second()));
    m_memory[address + 1] = char(toBcd(t.time().minute()));
    m_memory[address + 2] = char(hours);
    m_memory[address + 3] = char(toBcd(t.date().day()));
    m_memory[address + 4] = char(toBcd(t.date().month()));
    m_memory[address + 5] = char(toBcd(t.date().year() % 100));
}

bool Ds1922Chip::loadRtcFromRegisters()
{
    const quint8 hourByte = peek(rtcRegister + 2);
    // In 12-hour form, 52h decodes to 0 and 72h to 12. The year is read as 2000 + its BCD value.
    int hour = fromBcd(hourByte & 0x3F);
    if (hourByte & 0x40)
        hour = fromBcd(hourByte & 0x1F) % 12 + ((hourByte & 0x20) ? 12 : 0);
    const QDate date(2000 + fromBcd(peek(rtcRegister + 5)), fromBcd(peek(rtcRegister + 4) & 0x1F),
                     fromBcd(peek(rtcRegister + 3) & 0x3F));
    const QTime time(hour, fromBcd(peek(rtcRegister + 1) & 0x7F), fromBcd(peek(rtcRegister) & 0x7F));
    // On an invalid date or time, the base seconds are left unchanged.
    if (!date.isValid() || !time.isValid())
        return false;
    m_rtcBaseSeconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    return true;
}

// --- helpers ------------------------------------------------------------------------------------

quint32 Ds1922Chip::counter24(int address) const
{
    // Little-endian: bytes 10h, 27h, 00h give 2710h = 10000.
    return quint32(peek(address)) | (quint32(peek(address + 1)) << 8) | (quint32(peek(address + 2)) << 16);
}

void Ds1922Chip::setCounter24(int address, quint32 value)
{
    // Only the low 24 bits are kept; callers mask or accept the wrap.
    m_memory[address] = char(value & 0xFF);
    m_memory[address + 1] = char((value >> 8) & 0xFF);
    m_memory[address + 2] = char((value >> 16) & 0xFF);
}
