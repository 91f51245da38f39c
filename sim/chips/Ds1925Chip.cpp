/*
 * Emulates a DS1925 temperature logger at the level of single bus bytes. exchange() routes every
 * byte through a phase state machine: Write Scratchpad and Read Scratchpad run directly, and other
 * work goes through a 66h command frame (length, payload, CRC, release byte with strong pull-up,
 * result byte). m_mem is the memory image holding user flash, registers, the register backup and
 * the log, while the passwords are kept outside it. Every entry point calls catchUp() first, which
 * advances m_rtcMs by the elapsed SimClock time and takes any mission samples that have become due
 * before the byte or call is handled.
 */
#include "sim/chips/Ds1925Chip.h"

#include "core/Crc16.h"
#include "line/OneWireCrc.h"
#include "sim/SimClock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr quint8 writeScratchpadCommand = 0x0F;
constexpr quint8 readScratchpadCommand = 0xAA;
constexpr quint8 frameCommand = 0x66;

// Sub-commands of the command frame with the length byte each one needs.
constexpr quint8 readMemorySub = 0x44;
constexpr quint8 copyScratchpadSub = 0x99;
constexpr quint8 clearMemorySub = 0x96;
constexpr quint8 startMissionSub = 0xDD;
constexpr quint8 stopMissionSub = 0xBB;
constexpr quint8 conversionSub = 0x4B;
constexpr quint8 batterySub = 0x33;

constexpr int userEnd = 0x200;
constexpr int registerStart = 0x200;
constexpr int registerEnd = 0x240;
// The 64 bytes from here receive a copy of the register block when a mission begins, and clearLog
// fills them with FFh.
constexpr int backupStart = 0x260;

constexpr int clockAddress = 0x200;
constexpr int rateAddress = 0x206;
constexpr int lowThresholdAddress = 0x208;
constexpr int highThresholdAddress = 0x209;
constexpr int latestTemperatureAddress = 0x20C;
constexpr int alarmEnableAddress = 0x210;
constexpr int clockControlAddress = 0x212;
constexpr int missionControlAddress = 0x213;
constexpr int alarmStatusAddress = 0x214;
constexpr int generalStatusAddress = 0x215;
constexpr int startDelayAddress = 0x216;
constexpr int missionStampAddress = 0x219;
constexpr int missionCountAddress = 0x220;
constexpr int deviceCountAddress = 0x223;
constexpr int passwordControlAddress = 0x227;
constexpr int readPasswordAddress = 0x228;
constexpr int fullPasswordAddress = 0x230;
constexpr int passwordEnd = 0x238;

constexpr quint8 lowAlarmEnable = 0x01;
constexpr quint8 highAlarmEnable = 0x02;
constexpr quint8 oscillatorBit = 0x01;
constexpr quint8 secondsBit = 0x02;
constexpr quint8 logTemperatureBit = 0x01;
constexpr quint8 highResolutionBit = 0x04;
constexpr quint8 startOnAlarmBit = 0x20;
constexpr quint8 lowFlag = 0x01;
constexpr quint8 highFlag = 0x02;
constexpr quint8 missionBit = 0x02;
constexpr quint8 memoryClearedBit = 0x08;
constexpr quint8 waitingForAlarmBit = 0x10;
constexpr quint8 passwordsOn = 0xAA;

// Bits of a register byte that a copy may change; the rest are read-only or have no function.
quint8 registerWriteMask(int address)
{
    // All four clock bytes can be written, and any write to them reloads the running clock in
    // writeRegisters.
    if (address >= clockAddress && address < clockAddress + 4)
        return 0xFF;
    switch (address) {
    case rateAddress:
    case lowThresholdAddress:
    case highThresholdAddress:
    case startDelayAddress:
    case startDelayAddress + 1:
    case startDelayAddress + 2:
    case passwordControlAddress:
        return 0xFF;
    // The rate's high byte takes only six bits, which caps the rate at 0x3FFF.
    case rateAddress + 1:
        return 0x3F;
    case alarmEnableAddress:
        return lowAlarmEnable | highAlarmEnable;
    case clockControlAddress:
        return oscillatorBit | secondsBit;
    case missionControlAddress:
        return logTemperatureBit | highResolutionBit | startOnAlarmBit;
    // Addresses such as the status registers and the mission counters get a zero mask, so a copy
    // leaves them as they are.
    default:
        return 0x00;
    }
}

// The CRC is sent inverted and low byte first. For example, 0x1234 becomes EDCB and is sent as CB
// ED.
QByteArray inverted(quint16 crc)
{
    const quint16 sent = quint16(~crc);
    QByteArray bytes;
    bytes.append(char(sent & 0xFF));
    bytes.append(char(sent >> 8));
    return bytes;
}

} // namespace

// Memory starts as FFh, the scratchpad as FFh, both passwords as zeros, and the temperature source
// as a constant 21 °C.
Ds1925Chip::Ds1925Chip(SimClock& clock, quint64 serial)
    : SimChip(clock)
    , m_mem(memorySize, char(0xFF))
    , m_readPassword(8, char(0))
    , m_fullPassword(8, char(0))
    , m_scratchpad(32, char(0xFF))
    , m_lastCatchUpMs(clock.nowMs())
    , m_temperatureSource([](qint64) { return 21.0; })
{
    // The ROM holds the family code, the six serial bytes low byte first, and a CRC8 over those
    // seven bytes.
    m_romBytes.append(char(familyCode));
    for (int i = 0; i < 6; ++i)
        m_romBytes.append(char((serial >> (8 * i)) & 0xFF));
    m_romBytes.append(char(OneWireCrc::crc8(m_romBytes)));

    // The register block is zeroed after the FFh fill. The mission stamp is then set to all ones
    // and the general status to memory-cleared.
    m_mem.replace(registerStart, registerEnd - registerStart, QByteArray(registerEnd - registerStart, char(0)));
    setCounter(missionStampAddress, 4, 0xFFFFFFFF);
    m_mem[generalStatusAddress] = char(memoryClearedBit);
    // m_lastCatchUpMs already equals the clock, so the catchUp inside setClock adds no elapsed
    // time before the clock is written.
    setClock(clock.now());
}

QByteArray Ds1925Chip::rom() const
{
    return m_romBytes;
}

void Ds1925Chip::reset()
{
    // Time is brought up to date first. Clearing m_readOpen makes the next Read Memory frame take
    // its address from its own payload.
    catchUp();
    m_phase = Phase::FunctionCommand;
    m_pending.clear();
    m_pendingPos = 0;
    m_readOpen = false;
}

quint8 Ds1925Chip::exchange(quint8 fromMaster, bool strongPullup)
{
    // Every byte first advances the chip's time, so samples due before this byte are logged before
    // it is answered.
    catchUp();
    switch (m_phase) {
    case Phase::FunctionCommand:
        beginCommand(fromMaster);
        return fromMaster;
    case Phase::WriteScratchpadAddress:
        m_frame.append(char(fromMaster));
        // The bytes after the command are TA1 and TA2. For example, TA 0123h gives scratchpad
        // offset 3, and data are stored from that offset.
        if (++m_phaseIndex == 2) {
            m_targetAddress = quint16(quint8(m_frame[1]) | quint8(m_frame[2]) << 8);
            m_endingStatus = m_targetAddress & 0x1F;
            m_phaseIndex = m_targetAddress & 0x1F;
            m_phase = Phase::WriteScratchpadData;
        }
        return fromMaster;
    case Phase::WriteScratchpadData:
        receiveWriteScratchpad(fromMaster);
        return fromMaster;
    case Phase::FrameLength:
        m_frame.append(char(fromMaster));
        m_frameLength = fromMaster;
        m_phase = Phase::FramePayload;
        // A zero-length frame has no payload, so the CRC over the command and length byte is sent
        // at once.
        if (m_frameLength == 0) {
            queueCrc(crc16(m_frame, 0));
            m_afterSending = Phase::Release;
        }
        return fromMaster;
    case Phase::FramePayload:
        m_frame.append(char(fromMaster));
        // A frame is complete at command + length + payload bytes. For example, length 0Bh
        // completes at 13 bytes, and its CRC covers all of them.
        if (m_frame.size() == 2 + m_frameLength) {
            queueCrc(crc16(m_frame, 0));
            m_afterSending = Phase::Release;
        }
        return fromMaster;
    case Phase::Sending: {
        // Queued bytes go out one per exchange and then the phase moves to m_afterSending. The
        // answer is ANDed with the master's byte, so the master reads by sending FFh.
        const quint8 out = quint8(m_pending[m_pendingPos++]);
        if (m_pendingPos == m_pending.size()) {
            m_pending.clear();
            m_pendingPos = 0;
            m_phase = m_afterSending;
        }
        return out & fromMaster;
    }
    case Phase::Release:
        // The master's byte in this slot is ignored. Only whether a strong pull-up followed it is
        // recorded.
        release(strongPullup);
        return fromMaster;
    case Phase::Result:
        return finishFrame() & fromMaster;
    case Phase::Loop:
        // This ends the transaction: until a reset, every byte gets the same loop byte.
        return m_loopByte & fromMaster;
    }
    return fromMaster;
}

void Ds1925Chip::beginCommand(quint8 command)
{
    m_frame = QByteArray(1, char(command));
    switch (command) {
    case writeScratchpadCommand:
        m_phaseIndex = 0;
        m_phase = Phase::WriteScratchpadAddress;
        return;
    case readScratchpadCommand:
        // The reply to Read Scratchpad is queued at once. After it, the chip answers FFh until a
        // reset.
        queueReadScratchpad();
        m_afterSending = Phase::Loop;
        m_loopByte = 0xFF;
        return;
    case frameCommand:
        // A new frame closes any open read, so a Read Memory frame always starts from the address
        // it carries.
        m_readOpen = false;
        m_phase = Phase::FrameLength;
        return;
    default:
        // An unknown command is recorded and leaves the chip answering FFh until a reset.
        recordViolation(QStringLiteral("DS1925: unknown function command 0x%1").arg(command, 2, 16, QLatin1Char('0')));
        m_loopByte = 0xFF;
        m_phase = Phase::Loop;
        return;
    }
}

void Ds1925Chip::receiveWriteScratchpad(quint8 byte)
{
    // Data fill the scratchpad from the target offset; after offset 1Fh the chip answers the
    // CRC of everything received and ignores the rest.
    m_frame.append(char(byte));
    m_scratchpad[m_phaseIndex] = char(byte);
    // The ending status tracks the last offset written. For example, five bytes from offset 3
    // leave it at 7.
    m_endingStatus = quint8(m_phaseIndex);
    // The CRC follows once offset 1Fh is filled, so a write from offset 31 takes one data byte. It
    // covers the command, TA1, TA2 and the data bytes.
    if (++m_phaseIndex == 32) {
        queueCrc(crc16(m_frame, 0));
        m_afterSending = Phase::Loop;
        m_loopByte = 0xFF;
    }
}

void Ds1925Chip::queueReadScratchpad()
{
    QByteArray bytes;
    bytes.append(char(m_targetAddress & 0xFF));
    bytes.append(char(m_targetAddress >> 8));
    bytes.append(char(m_endingStatus));
    // The reply sends TA1, TA2 and E/S, then the scratchpad from the target offset to its end (29
    // bytes from offset 3), then the inverted CRC. That CRC also covers the command byte.
    bytes.append(m_scratchpad.mid(m_targetAddress & 0x1F));
    m_pending = bytes;
    m_pending.append(inverted(crc16(QByteArray(1, char(readScratchpadCommand)) + bytes, 0)));
    m_pendingPos = 0;
    m_phase = Phase::Sending;
}

void Ds1925Chip::queueCrc(quint16 crc)
{
    m_pending = inverted(crc);
    m_pendingPos = 0;
    m_phase = Phase::Sending;
}

void Ds1925Chip::release(bool strongPullup)
{
    // The byte after the frame's CRC releases the command; the chip runs it on the strong
    // pull-up that follows this byte.
    m_releasedWithPower = strongPullup;
    // The release time is stored so finishFrame can measure how long the strong pull-up was held.
    m_releaseMs = m_clock.nowMs();
    if (!strongPullup)
        recordViolation(QStringLiteral("DS1925: command 0x%1 released without strong pull-up")
                            .arg(subCommand(), 2, 16, QLatin1Char('0')));
    m_phase = Phase::Result;
}

quint8 Ds1925Chip::finishFrame()
{
    m_phase = Phase::Loop;
    // The loop byte is set before any early return, so an unpowered or too-short release keeps
    // answering NotDone.
    m_loopByte = NotDone;
    if (!m_releasedWithPower)
        return NotDone;
    // The power time is measured on the SimClock between the release byte and the result byte and
    // compared with the command's execution time.
    const qint64 held = m_clock.nowMs() - m_releaseMs;
    if (held < executionMs()) {
        recordViolation(QStringLiteral("DS1925: command 0x%1 powered for %2 ms, needs %3 ms")
                            .arg(subCommand(), 2, 16, QLatin1Char('0'))
                            .arg(held)
                            .arg(executionMs()));
        return NotDone;
    }
    // A command without data keeps repeating its result byte; a refused read sends nothing more.
    const quint8 result = execute();
    // execute() may already have switched to Sending for a memory page or a measurement. Only when
    // it has not does the loop byte get set.
    if (m_phase == Phase::Loop)
        m_loopByte = subCommand() == readMemorySub ? 0xFF : result;
    return result;
}

int Ds1925Chip::executionMs() const
{
    // Execution times the chip maker's host software allows for each command.
    switch (subCommand()) {
    case clearMemorySub:
        // m_frame[3] is the first parameter after the command, length and sub-command bytes. A
        // parameter of 01h, which clears the log, is given 1500 ms.
        return m_frame.size() > 3 && m_frame[3] == 0x01 ? 1500 : 15;
    case batterySub:
        return 15;
    case conversionSub:
        return 500;
    default:
        return 5;
    }
}

quint8 Ds1925Chip::execute()
{
    const quint8 sub = subCommand();
    // A sub-command not listed keeps -1, which no length byte 0..255 can equal, so it ends as
    // InvalidParameter.
    int expectedLength = -1;
    switch (sub) {
    case readMemorySub:
        expectedLength = 0x0B;
        break;
    case copyScratchpadSub:
        expectedLength = 0x0C;
        break;
    case clearMemorySub:
        expectedLength = 0x0A;
        break;
    case startMissionSub:
    case stopMissionSub:
        expectedLength = 0x09;
        break;
    case conversionSub:
    case batterySub:
        expectedLength = 0x01;
        break;
    default:
        break;
    }
    // Each length counts the sub-command byte, its parameters and eight password bytes. For
    // example, Read Memory has sub + TA1 + TA2 + 8 = 0Bh, and Start Mission has sub + 8 = 09h.
    if (m_frameLength != expectedLength)
        return InvalidParameter;

    // Conversion and battery need no password, Read Memory accepts the read or full password, and
    // every other sub-command needs the full password.
    const bool needsPassword = sub != conversionSub && sub != batterySub;
    if (needsPassword && !passwordMatches(sub != readMemorySub)) {
        recordViolation(QStringLiteral("DS1925: command 0x%1 with a wrong password").arg(sub, 2, 16, QLatin1Char('0')));
        return InvalidPassword;
    }

    switch (sub) {
    case readMemorySub:
        return readMemoryPage();
    case copyScratchpadSub:
        return copyScratchpad();
    case clearMemorySub:
        return clearMemory();
    case startMissionSub:
        return startMissionCommand();
    case stopMissionSub:
        return stopMissionCommand();
    case batterySub:
        if (statusBit(generalStatusAddress, missionBit))
            return MissionInProgress;
        // The supply voltage is reported in 1/1024 V steps, so 3.0 V is returned as 3072 (0C00h).
        return measurementReply(quint16(std::lround(m_supplyVolts * 1024.0)));
    case conversionSub: {
        if (statusBit(generalStatusAddress, missionBit))
            return MissionInProgress;
        // A forced conversion needs the oscillator to be running and is refused while a mission is
        // logging.
        if (!statusBit(clockControlAddress, oscillatorBit)) {
            recordViolation(QStringLiteral("DS1925: forced conversion with the oscillator stopped"));
            return InvalidParameter;
        }
        const quint16 code = sensorCode(m_clock.nowMs());
        m_mem[latestTemperatureAddress] = char(code & 0xFF);
        m_mem[latestTemperatureAddress + 1] = char(code >> 8);
        // Forced conversions add to the device counter just as mission samples do.
        setCounter(deviceCountAddress, 3, counter(deviceCountAddress, 3) + 1);
        return measurementReply(code);
    }
    default:
        return InvalidParameter;
    }
}

bool Ds1925Chip::passwordMatches(bool fullAccessOnly) const
{
    // Any value in the control byte other than AAh disables the passwords, so every sub-command
    // then passes.
    if (quint8(m_mem[passwordControlAddress]) != passwordsOn)
        return true;
    // The password is the last eight frame bytes, because every checked sub-command ends its
    // payload with it.
    const QByteArray sent = m_frame.right(8);
    return sent == m_fullPassword || (!fullAccessOnly && sent == m_readPassword);
}

quint8 Ds1925Chip::readMemoryPage()
{
    if (!m_readOpen) {
        // Below 0240h the address is a byte address; above it a 32-byte page number, with
        // bit 6 of TA2 asking for 64-byte log pages.
        const int ta1 = quint8(m_frame[3]);
        const int ta2 = quint8(m_frame[4]);
        if (ta2 & 0x80) {
            // Page numbers count 32-byte pages. For example, TA2 80h with TA1 12h gives page 12h,
            // which is address 0240h.
            m_readAddress = (((ta2 & 0x3F) << 8) | ta1) * 32;
            m_readPageLength = (ta2 & 0x40) ? 64 : 32;
            // A 64-byte read must start on a 64-byte boundary counted from logStart.
            if (m_readPageLength == 64 && (m_readAddress < logStart || (m_readAddress - logStart) % 64 != 0))
                return InvalidParameter;
        } else {
            m_readAddress = (ta2 << 8) | ta1;
            m_readPageLength = 32;
            // A byte address must lie below the end of the register block.
            if (m_readAddress >= registerEnd)
                return InvalidParameter;
        }
        m_readOpen = true;
    }
    // This check also ends a continued read once an earlier page has reached the end of memory.
    if (m_readAddress >= memorySize)
        return InvalidParameter;

    // Reading runs only to the end of the current page. For example, address 0205h with 32-byte
    // pages ends at 0220h, so 27 bytes are sent.
    const int pageEnd = std::min(memorySize, (m_readAddress / m_readPageLength + 1) * m_readPageLength);
    const QByteArray data = m_mem.mid(m_readAddress, pageEnd - m_readAddress);
    quint16 crc = crc16(data, 0);
    // When takeCrcFault reports the 32-byte page index, the low CRC bit is flipped so the host
    // receives a bad CRC for that page.
    if (takeCrcFault(m_readAddress / 32))
        crc ^= 0x0001;
    m_pending = data + inverted(crc);
    m_pendingPos = 0;
    m_phase = Phase::Sending;
    // After the page and its CRC, the next release byte runs the frame again. With m_readOpen set,
    // it continues from pageEnd and checks the same password.
    m_afterSending = Phase::Release;
    m_furthestRead = std::max(m_furthestRead, pageEnd);
    m_readAddress = pageEnd;
    return Success;
}

quint8 Ds1925Chip::copyScratchpad()
{
    const quint16 address = quint16(quint8(m_frame[3]) | quint8(m_frame[4]) << 8);
    // The frame must repeat the target address and E/S exactly as the scratchpad holds them.
    if (address != m_targetAddress || quint8(m_frame[5]) != m_endingStatus)
        return InvalidAuthorization;
    const int offset = address & 0x1F;
    // The copy spans from the target offset to the E/S offset inclusive. For example, offsets 3..7
    // give five bytes.
    const int end = m_endingStatus & 0x1F;
    if (end < offset)
        return InvalidParameter;
    const QByteArray data = m_scratchpad.mid(offset, end - offset + 1);

    quint8 result = Success;
    // A range must lie entirely in user memory or entirely in the register block. A range that
    // crosses either boundary is refused.
    if (address + data.size() <= userEnd) {
        // User memory is flash: programming only clears bits, so a byte that needs a 1 where
        // a 0 is stored comes out wrong until the memory is cleared.
        for (int i = 0; i < data.size(); ++i) {
            m_mem[address + i] = char(m_mem[address + i] & data[i]);
            if (m_mem[address + i] != data[i])
                result = WriteError;
        }
    } else if (address >= registerStart && address + data.size() <= registerEnd) {
        if (statusBit(generalStatusAddress, missionBit))
            return MissionInProgress;
        writeRegisters(address, data);
    } else {
        return InvalidParameter;
    }
    // Bit 7 of E/S marks a completed copy. Read Scratchpad shows it, and a repeated copy has to
    // quote it to match.
    if (result == Success)
        m_endingStatus |= 0x80;
    return result;
}

quint8 Ds1925Chip::clearMemory()
{
    switch (quint8(m_frame[3])) {
    case 0x00:
        // Parameter 00h erases all user flash back to FFh, even during a mission.
        m_mem.replace(0, userEnd, QByteArray(userEnd, char(0xFF)));
        return Success;
    case 0x01:
        if (statusBit(generalStatusAddress, missionBit))
            return MissionInProgress;
        clearLog();
        return Success;
    default:
        return InvalidParameter;
    }
}

quint8 Ds1925Chip::startMissionCommand()
{
    if (statusBit(generalStatusAddress, missionBit))
        return MissionInProgress;
    // A start needs a cleared log, logging enabled, the oscillator running and a non-zero rate.
    // Otherwise it fails as InvalidParameter.
    const bool ready = statusBit(generalStatusAddress, memoryClearedBit)
        && statusBit(missionControlAddress, logTemperatureBit) && statusBit(clockControlAddress, oscillatorBit)
        && counter(rateAddress, 2) != 0;
    if (!ready)
        return InvalidParameter;
    beginMission();
    return Success;
}

quint8 Ds1925Chip::stopMissionCommand()
{
    // Stopping clears only the mission bit. The log, counters and stamp are kept for reading.
    setStatusBit(generalStatusAddress, missionBit, false);
    return Success;
}

quint8 Ds1925Chip::measurementReply(quint16 value)
{
    // Result byte, then the 16-bit value and a fresh CRC over those two bytes.
    QByteArray data;
    data.append(char(value & 0xFF));
    data.append(char(value >> 8));
    // finishFrame returns the result byte first, then these two bytes and their CRC are sent.
    // After them the chip answers FFh until a reset.
    m_pending = data + inverted(crc16(data, 0));
    m_pendingPos = 0;
    m_phase = Phase::Sending;
    m_afterSending = Phase::Loop;
    m_loopByte = 0xFF;
    return Success;
}

void Ds1925Chip::writeRegisters(int address, const QByteArray& bytes)
{
    bool clockWritten = false;
    for (int i = 0; i < bytes.size(); ++i) {
        const int at = address + i;
        if (at >= readPasswordAddress && at < passwordEnd) {
            // Passwords are write-only: they read as 00h.
            QByteArray& password = at < fullPasswordAddress ? m_readPassword : m_fullPassword;
            // Writes in 0228h..0237h go to the password arrays. For example, address 0230h lands
            // in m_fullPassword[0].
            password[(at - readPasswordAddress) % 8] = bytes[i];
            continue;
        }
        const quint8 mask = registerWriteMask(at);
        m_mem[at] = char((quint8(m_mem[at]) & ~mask) | (quint8(bytes[i]) & mask));
        clockWritten |= at < clockAddress + 4;
    }
    // A write to any clock byte reloads the running clock in whole seconds, which drops any
    // sub-second part.
    if (clockWritten)
        m_rtcMs = qint64(counter(clockAddress, 4)) * 1000;
}

void Ds1925Chip::clearLog()
{
    // Clear Memory resets the mission: log, stamp, counter, alarm flags and the mission control
    // register; the device counter survives.
    m_mem.replace(logStart, logSize, QByteArray(logSize, char(0xFF)));
    // The register backup is cleared together with the log.
    m_mem.replace(backupStart, 64, QByteArray(64, char(0xFF)));
    setCounter(missionStampAddress, 4, 0xFFFFFFFF);
    setCounter(missionCountAddress, 3, 0);
    setStatusBit(alarmStatusAddress, lowFlag | highFlag, false);
    m_mem[missionControlAddress] = 0;
    setStatusBit(generalStatusAddress, memoryClearedBit, true);
}

void Ds1925Chip::beginMission()
{
    const bool startOnAlarm = statusBit(missionControlAddress, startOnAlarmBit);
    // The stamp and the sample schedule both use whole seconds of the chip clock.
    const qint64 now = m_rtcMs / 1000;
    setStatusBit(generalStatusAddress, missionBit, true);
    setStatusBit(generalStatusAddress, memoryClearedBit, false);
    setStatusBit(generalStatusAddress, waitingForAlarmBit, startOnAlarm);
    // The stamp marks the start command; with start on alarm it marks the alarm instead.
    if (!startOnAlarm)
        setCounter(missionStampAddress, 4, quint32(now));
    // The 64 bytes from 0200h are copied to the backup area at 0260h.
    m_mem.replace(backupStart, 64, m_mem.mid(registerStart, 64));
    // The first test falls after the start delay. For example, a delay of 2 minutes places it 120
    // s after the start command.
    m_nextSampleSecond = now + qint64(counter(startDelayAddress, 3)) * 60;
}

void Ds1925Chip::catchUp()
{
    const qint64 now = m_clock.nowMs();
    // Only forward SimClock time is counted. With the oscillator stopped, the time passes but the
    // chip clock and the mission do not advance.
    if (now > m_lastCatchUpMs) {
        const qint64 elapsed = now - m_lastCatchUpMs;
        m_lastCatchUpMs = now;
        if (statusBit(clockControlAddress, oscillatorBit)) {
            m_rtcMs += elapsed;
            runMission();
        }
    }
    // The clock bytes are rewritten every time, so reads of memory always show the current count.
    renderClock();
}

void Ds1925Chip::runMission()
{
    while (statusBit(generalStatusAddress, missionBit) && m_nextSampleSecond * 1000 <= m_rtcMs) {
        // Alarm tests before the mission starts are only counted when very many are due.
        const qint64 due = (m_rtcMs / 1000 - m_nextSampleSecond) / intervalSeconds() + 1;
        // While waiting for an alarm, tests beyond maxCaughtUpSamples are skipped. They are still
        // counted in the 24-bit device counter.
        if (statusBit(generalStatusAddress, waitingForAlarmBit) && due > maxCaughtUpSamples) {
            const qint64 skipped = due - maxCaughtUpSamples;
            setCounter(deviceCountAddress, 3, quint32((counter(deviceCountAddress, 3) + skipped) & 0xFFFFFF));
            m_nextSampleSecond += skipped * intervalSeconds();
        }
        // This maps the sample's chip second back to SimClock time. For example, a sample 10 s
        // behind the chip clock uses m_lastCatchUpMs - 10000.
        const qint64 lineMs = m_lastCatchUpMs - (m_rtcMs - m_nextSampleSecond * 1000);
        takeSample(m_nextSampleSecond, lineMs);
        m_nextSampleSecond += intervalSeconds();
    }
}

void Ds1925Chip::takeSample(qint64 sampleSecond, qint64 lineMs)
{
    const quint16 code = sensorCode(lineMs);
    m_mem[latestTemperatureAddress] = char(code & 0xFF);
    m_mem[latestTemperatureAddress + 1] = char(code >> 8);
    setCounter(deviceCountAddress, 3, counter(deviceCountAddress, 3) + 1);

    // Alarms compare the upper byte with the thresholds.
    const int upper = code >> 8;
    const quint8 enables = quint8(m_mem[alarmEnableAddress]);
    // A sample raises the low flag when its upper byte is at or below the low threshold, and the
    // high flag when it is at or above the high threshold.
    const bool low = (enables & lowAlarmEnable) && upper <= quint8(m_mem[lowThresholdAddress]);
    const bool high = (enables & highAlarmEnable) && upper >= quint8(m_mem[highThresholdAddress]);
    if (low)
        setStatusBit(alarmStatusAddress, lowFlag, true);
    if (high)
        setStatusBit(alarmStatusAddress, highFlag, true);

    if (statusBit(generalStatusAddress, waitingForAlarmBit)) {
        // Until an alarm occurs, a start-on-alarm mission logs nothing. The first alarming sample
        // sets the stamp to its own second and is logged.
        if (!low && !high)
            return;
        setStatusBit(generalStatusAddress, waitingForAlarmBit, false);
        setCounter(missionStampAddress, 4, quint32(sampleSecond));
    }

    // The log never wraps: the mission ends with its last free entry.
    const int width = sampleBytes();
    const int count = int(counter(missionCountAddress, 3));
    // A counter overwritten behind the chip's back may point past the log: the log is full.
    if ((count + 1) * width > logSize) {
        setStatusBit(generalStatusAddress, missionBit, false);
        return;
    }
    const int at = logStart + count * width;
    if (width == 2) {
        m_mem[at] = char(code >> 8);
        m_mem[at + 1] = char(code & 0xFF);
    } else {
        m_mem[at] = char(upper);
    }
    setCounter(missionCountAddress, 3, quint32(count + 1));
    // The mission also ends once the log is exactly full.
    if ((count + 1) * width >= logSize)
        setStatusBit(generalStatusAddress, missionBit, false);
}

quint16 Ds1925Chip::sensorCode(qint64 lineMs)
{
    double celsius;
    // Queued temperatures are used first in the order they were queued. Only then is the source
    // asked for the time of the sample.
    if (!m_queuedTemperatures.empty()) {
        celsius = m_queuedTemperatures.front();
        m_queuedTemperatures.pop_front();
    } else {
        celsius = m_temperatureSource(lineMs);
    }
    // 11 significant bits, 1/16 °C, offset −41 °C; out of range reads 0000h or FFE0h.
    const long steps = std::lround((celsius + 41.0) * 16.0);
    return quint16(std::clamp(steps, 0L, 0x7FFL) << 5);
}

int Ds1925Chip::sampleBytes() const
{
    return statusBit(missionControlAddress, highResolutionBit) ? 2 : 1;
}

int Ds1925Chip::intervalSeconds() const
{
    // The rate's 14 bits count minutes unless the seconds bit is set, and a rate of zero counts as
    // 1. For example, a rate of 10 gives 600 s.
    const int rate = std::max(1, int(counter(rateAddress, 2) & 0x3FFF));
    return statusBit(clockControlAddress, secondsBit) ? rate : rate * 60;
}

quint32 Ds1925Chip::counter(int address, int bytes) const
{
    quint32 value = 0;
    // Counters are stored low byte first. For example, bytes 10 27 read as 2710h.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(m_mem[address + i]);
    return value;
}

void Ds1925Chip::setCounter(int address, int bytes, quint32 value)
{
    for (int i = 0; i < bytes; ++i)
        m_mem[address + i] = char((value >> (8 * i)) & 0xFF);
}

bool Ds1925Chip::statusBit(int address, quint8 bit) const
{
    return quint8(m_mem[address]) & bit;
}

void Ds1925Chip::setStatusBit(int address, quint8 bit, bool on)
{
    const quint8 value = quint8(m_mem[address]);
    m_mem[address] = char(on ? (value | bit) : (value & ~bit));
}

void Ds1925Chip::renderClock()
{
    setCounter(clockAddress, 4, quint32(m_rtcMs / 1000));
}

QByteArray Ds1925Chip::memory()
{
    catchUp();
    return m_mem;
}

void Ds1925Chip::pokeMemory(int address, const QByteArray& bytes)
{
    catchUp();
    bool clockWritten = false;
    // Unlike a copy, poking ignores write masks and mission state. It drops bytes past the end of
    // memory and sends password addresses to the arrays.
    for (int i = 0; i < bytes.size() && address + i < memorySize; ++i) {
        const int at = address + i;
        if (at >= readPasswordAddress && at < passwordEnd) {
            QByteArray& password = at < fullPasswordAddress ? m_readPassword : m_fullPassword;
            password[(at - readPasswordAddress) % 8] = bytes[i];
            continue;
        }
        m_mem[at] = bytes[i];
        clockWritten |= at >= clockAddress && at < clockAddress + 4;
    }
    if (clockWritten)
        m_rtcMs = qint64(counter(clockAddress, 4)) * 1000;
}

quint32 Ds1925Chip::clockCount()
{
    catchUp();
    return quint32(m_rtcMs / 1000);
}

void Ds1925Chip::setClock(const QDateTime& instant)
{
    catchUp();
    writeClock(instant);
}

void Ds1925Chip::writeClock(const QDateTime& instant)
{
    // The value from SimClock::localDigitsMs is clamped at zero. Writing the clock also starts the
    // oscillator.
    m_rtcMs = std::max<qint64>(0, SimClock::localDigitsMs(instant.toMSecsSinceEpoch()));
    setStatusBit(clockControlAddress, oscillatorBit, true);
    renderClock();
}

void Ds1925Chip::stopClock()
{
    catchUp();
    setStatusBit(clockControlAddress, oscillatorBit, false);
}

int Ds1925Chip::thresholdCode(double celsius)
{
    // Thresholds are in half-degree steps from -41 °C, matching the upper byte of a sensor code.
    return int(std::clamp(std::lround((celsius + 41.0) * 2.0), 0L, 255L));
}

void Ds1925Chip::setPasswords(const QByteArray& readPasswordBytes, const QByteArray& fullPasswordBytes, bool enabled)
{
    // Passwords are cut to eight bytes and padded with 00h. Enabling them writes AAh to the
    // control byte.
    m_readPassword = readPasswordBytes.left(8).leftJustified(8, char(0));
    m_fullPassword = fullPasswordBytes.left(8).leftJustified(8, char(0));
    m_mem[passwordControlAddress] = char(enabled ? passwordsOn : 0x00);
}

void Ds1925Chip::setTemperatureSource(std::function<double(qint64)> source)
{
    m_temperatureSource = std::move(source);
}

void Ds1925Chip::queueTemperatures(const QVector<double>& celsius)
{
    m_queuedTemperatures.insert(m_queuedTemperatures.end(), celsius.begin(), celsius.end());
}

void Ds1925Chip::backdate(qint64 lineMs, const QDateTime& clockTime)
{
    catchUp();
    // Moving the catch-up point back makes the next catchUp count the time since lineMs, so the
    // mission samples that stretch of time as well.
    m_lastCatchUpMs = std::min(m_lastCatchUpMs, lineMs);
    writeClock(clockTime);
}

void Ds1925Chip::startMission(const MissionSetup& setup)
{
    // The registers are written directly, bypassing the frame's password, length and readiness
    // checks. Both alarms are enabled and the oscillator is turned on.
    setStatusBit(generalStatusAddress, missionBit, false);
    clearLog();
    setCounter(rateAddress, 2, quint32(setup.rate & 0x3FFF));
    m_mem[lowThresholdAddress] = char(setup.lowCode);
    m_mem[highThresholdAddress] = char(setup.highCode);
    m_mem[alarmEnableAddress] = char(lowAlarmEnable | highAlarmEnable);
    m_mem[clockControlAddress] = char(oscillatorBit | (setup.secondsSampling ? secondsBit : 0));
    m_mem[missionControlAddress] = char(logTemperatureBit | (setup.highResolution ? highResolutionBit : 0)
                                        | (setup.startOnAlarm ? startOnAlarmBit : 0));
    setCounter(startDelayAddress, 3, quint32(setup.delayMinutes));
    beginMission();
}
