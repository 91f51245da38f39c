#include "sim/chips/Ds1925Chip.h"

#include "core/Crc16.h"
#include "sim/SimClock.h"
#include "line/OneWireCrc.h"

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
    case rateAddress + 1:
        return 0x3F;
    case alarmEnableAddress:
        return lowAlarmEnable | highAlarmEnable;
    case clockControlAddress:
        return oscillatorBit | secondsBit;
    case missionControlAddress:
        return logTemperatureBit | highResolutionBit | startOnAlarmBit;
    default:
        return 0x00;
    }
}

QByteArray inverted(quint16 crc)
{
    const quint16 sent = quint16(~crc);
    QByteArray bytes;
    bytes.append(char(sent & 0xFF));
    bytes.append(char(sent >> 8));
    return bytes;
}

} // namespace

Ds1925Chip::Ds1925Chip(SimClock& clock, quint64 serial)
    : SimChip(clock), mem(memorySize, char(0xFF)), readPassword(8, char(0)), fullPassword(8, char(0)),
      scratchpad(32, char(0xFF)), lastCatchUpMs(clock.nowMs()), temperatureSource([](qint64) { return 21.0; })
{
    romBytes.append(char(familyCode));
    for (int i = 0; i < 6; ++i)
        romBytes.append(char((serial >> (8 * i)) & 0xFF));
    romBytes.append(char(OneWireCrc::crc8(romBytes)));

    mem.replace(registerStart, registerEnd - registerStart, QByteArray(registerEnd - registerStart, char(0)));
    setCounter(missionStampAddress, 4, 0xFFFFFFFF);
    mem[generalStatusAddress] = char(memoryClearedBit);
    setClock(clock.now());
}

QByteArray Ds1925Chip::rom() const
{
    return romBytes;
}

void Ds1925Chip::reset()
{
    catchUp();
    phase = Phase::FunctionCommand;
    pending.clear();
    pendingPos = 0;
    readOpen = false;
}

quint8 Ds1925Chip::exchange(quint8 fromMaster, bool strongPullup)
{
    catchUp();
    switch (phase) {
    case Phase::FunctionCommand:
        beginCommand(fromMaster);
        return fromMaster;
    case Phase::WriteScratchpadAddress:
        frame.append(char(fromMaster));
        if (++phaseIndex == 2) {
            targetAddress = quint16(quint8(frame[1]) | quint8(frame[2]) << 8);
            endingStatus = targetAddress & 0x1F;
            phaseIndex = targetAddress & 0x1F;
            phase = Phase::WriteScratchpadData;
        }
        return fromMaster;
    case Phase::WriteScratchpadData:
        receiveWriteScratchpad(fromMaster);
        return fromMaster;
    case Phase::FrameLength:
        frame.append(char(fromMaster));
        frameLength = fromMaster;
        phase = Phase::FramePayload;
        if (frameLength == 0) {
            queueCrc(crc16(frame, 0));
            afterSending = Phase::Release;
        }
        return fromMaster;
    case Phase::FramePayload:
        frame.append(char(fromMaster));
        if (frame.size() == 2 + frameLength) {
            queueCrc(crc16(frame, 0));
            afterSending = Phase::Release;
        }
        return fromMaster;
    case Phase::Sending: {
        const quint8 out = quint8(pending[pendingPos++]);
        if (pendingPos == pending.size()) {
            pending.clear();
            pendingPos = 0;
            phase = afterSending;
        }
        return out & fromMaster;
    }
    case Phase::Release:
        release(strongPullup);
        return fromMaster;
    case Phase::Result:
        return finishFrame() & fromMaster;
    case Phase::Loop:
        return loopByte & fromMaster;
    }
    return fromMaster;
}

void Ds1925Chip::beginCommand(quint8 command)
{
    frame = QByteArray(1, char(command));
    switch (command) {
    case writeScratchpadCommand:
        phaseIndex = 0;
        phase = Phase::WriteScratchpadAddress;
        return;
    case readScratchpadCommand:
        queueReadScratchpad();
        afterSending = Phase::Loop;
        loopByte = 0xFF;
        return;
    case frameCommand:
        readOpen = false;
        phase = Phase::FrameLength;
        return;
    default:
        recordViolation(QStringLiteral("DS1925: unknown function command 0x%1").arg(command, 2, 16, QLatin1Char('0')));
        loopByte = 0xFF;
        phase = Phase::Loop;
        return;
    }
}

void Ds1925Chip::receiveWriteScratchpad(quint8 byte)
{
    // Data fill the scratchpad from the target offset; after offset 1Fh the chip answers the
    // CRC of everything received and ignores the rest.
    frame.append(char(byte));
    scratchpad[phaseIndex] = char(byte);
    endingStatus = quint8(phaseIndex);
    if (++phaseIndex == 32) {
        queueCrc(crc16(frame, 0));
        afterSending = Phase::Loop;
        loopByte = 0xFF;
    }
}

void Ds1925Chip::queueReadScratchpad()
{
    QByteArray bytes;
    bytes.append(char(targetAddress & 0xFF));
    bytes.append(char(targetAddress >> 8));
    bytes.append(char(endingStatus));
    bytes.append(scratchpad.mid(targetAddress & 0x1F));
    pending = bytes;
    pending.append(inverted(crc16(QByteArray(1, char(readScratchpadCommand)) + bytes, 0)));
    pendingPos = 0;
    phase = Phase::Sending;
}

void Ds1925Chip::queueCrc(quint16 crc)
{
    pending = inverted(crc);
    pendingPos = 0;
    phase = Phase::Sending;
}

void Ds1925Chip::release(bool strongPullup)
{
    // The byte after the frame's CRC releases the command; the chip runs it on the strong
    // pull-up that follows this byte.
    releasedWithPower = strongPullup;
    releaseMs = clock.nowMs();
    if (!strongPullup)
        recordViolation(QStringLiteral("DS1925: command 0x%1 released without strong pull-up")
                            .arg(subCommand(), 2, 16, QLatin1Char('0')));
    phase = Phase::Result;
}

quint8 Ds1925Chip::finishFrame()
{
    phase = Phase::Loop;
    loopByte = NotDone;
    if (!releasedWithPower)
        return NotDone;
    const qint64 held = clock.nowMs() - releaseMs;
    if (held < executionMs()) {
        recordViolation(QStringLiteral("DS1925: command 0x%1 powered for %2 ms, needs %3 ms")
                            .arg(subCommand(), 2, 16, QLatin1Char('0'))
                            .arg(held)
                            .arg(executionMs()));
        return NotDone;
    }
    // A command without data keeps repeating its result byte; a refused read sends nothing more.
    const quint8 result = execute();
    if (phase == Phase::Loop)
        loopByte = subCommand() == readMemorySub ? 0xFF : result;
    return result;
}

int Ds1925Chip::executionMs() const
{
    // Execution times the chip maker's host software allows for each command.
    switch (subCommand()) {
    case clearMemorySub:
        return frame.size() > 3 && frame[3] == 0x01 ? 1500 : 15;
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
    int expectedLength = -1;
    switch (sub) {
    case readMemorySub: expectedLength = 0x0B; break;
    case copyScratchpadSub: expectedLength = 0x0C; break;
    case clearMemorySub: expectedLength = 0x0A; break;
    case startMissionSub:
    case stopMissionSub: expectedLength = 0x09; break;
    case conversionSub:
    case batterySub: expectedLength = 0x01; break;
    default: break;
    }
    if (frameLength != expectedLength)
        return InvalidParameter;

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
        return measurementReply(quint16(std::lround(supplyVolts * 1024.0)));
    case conversionSub: {
        if (statusBit(generalStatusAddress, missionBit))
            return MissionInProgress;
        if (!statusBit(clockControlAddress, oscillatorBit)) {
            recordViolation(QStringLiteral("DS1925: forced conversion with the oscillator stopped"));
            return InvalidParameter;
        }
        const quint16 code = sensorCode(clock.nowMs());
        mem[latestTemperatureAddress] = char(code & 0xFF);
        mem[latestTemperatureAddress + 1] = char(code >> 8);
        setCounter(deviceCountAddress, 3, counter(deviceCountAddress, 3) + 1);
        return measurementReply(code);
    }
    default:
        return InvalidParameter;
    }
}

bool Ds1925Chip::passwordMatches(bool fullAccessOnly) const
{
    if (quint8(mem[passwordControlAddress]) != passwordsOn)
        return true;
    const QByteArray sent = frame.right(8);
    return sent == fullPassword || (!fullAccessOnly && sent == readPassword);
}

quint8 Ds1925Chip::readMemoryPage()
{
    if (!readOpen) {
        // Below 0240h the address is a byte address; above it a 32-byte page number, with
        // bit 6 of TA2 asking for 64-byte log pages.
        const int ta1 = quint8(frame[3]);
        const int ta2 = quint8(frame[4]);
        if (ta2 & 0x80) {
            readAddress = (((ta2 & 0x3F) << 8) | ta1) * 32;
            readPageLength = (ta2 & 0x40) ? 64 : 32;
            if (readPageLength == 64 && (readAddress < logStart || (readAddress - logStart) % 64 != 0))
                return InvalidParameter;
        } else {
            readAddress = (ta2 << 8) | ta1;
            readPageLength = 32;
            if (readAddress >= registerEnd)
                return InvalidParameter;
        }
        readOpen = true;
    }
    if (readAddress >= memorySize)
        return InvalidParameter;

    const int pageEnd = std::min(memorySize, (readAddress / readPageLength + 1) * readPageLength);
    const QByteArray data = mem.mid(readAddress, pageEnd - readAddress);
    quint16 crc = crc16(data, 0);
    if (takeCrcFault(readAddress / 32))
        crc ^= 0x0001;
    pending = data + inverted(crc);
    pendingPos = 0;
    phase = Phase::Sending;
    afterSending = Phase::Release;
    furthestRead = std::max(furthestRead, pageEnd);
    readAddress = pageEnd;
    return Success;
}

quint8 Ds1925Chip::copyScratchpad()
{
    const quint16 address = quint16(quint8(frame[3]) | quint8(frame[4]) << 8);
    if (address != targetAddress || quint8(frame[5]) != endingStatus)
        return InvalidAuthorization;
    const int offset = address & 0x1F;
    const int end = endingStatus & 0x1F;
    if (end < offset)
        return InvalidParameter;
    const QByteArray data = scratchpad.mid(offset, end - offset + 1);

    quint8 result = Success;
    if (address + data.size() <= userEnd) {
        // User memory is flash: programming only clears bits, so a byte that needs a 1 where
        // a 0 is stored comes out wrong until the memory is cleared.
        for (int i = 0; i < data.size(); ++i) {
            mem[address + i] = char(mem[address + i] & data[i]);
            if (mem[address + i] != data[i])
                result = WriteError;
        }
    } else if (address >= registerStart && address + data.size() <= registerEnd) {
        if (statusBit(generalStatusAddress, missionBit))
            return MissionInProgress;
        writeRegisters(address, data);
    } else {
        return InvalidParameter;
    }
    if (result == Success)
        endingStatus |= 0x80;
    return result;
}

quint8 Ds1925Chip::clearMemory()
{
    switch (quint8(frame[3])) {
    case 0x00:
        mem.replace(0, userEnd, QByteArray(userEnd, char(0xFF)));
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
    const bool ready = statusBit(generalStatusAddress, memoryClearedBit)
                       && statusBit(missionControlAddress, logTemperatureBit)
                       && statusBit(clockControlAddress, oscillatorBit) && counter(rateAddress, 2) != 0;
    if (!ready)
        return InvalidParameter;
    beginMission();
    return Success;
}

quint8 Ds1925Chip::stopMissionCommand()
{
    setStatusBit(generalStatusAddress, missionBit, false);
    return Success;
}

quint8 Ds1925Chip::measurementReply(quint16 value)
{
    // Result byte, then the 16-bit value and a fresh CRC over those two bytes.
    QByteArray data;
    data.append(char(value & 0xFF));
    data.append(char(value >> 8));
    pending = data + inverted(crc16(data, 0));
    pendingPos = 0;
    phase = Phase::Sending;
    afterSending = Phase::Loop;
    loopByte = 0xFF;
    return Success;
}

void Ds1925Chip::writeRegisters(int address, const QByteArray& bytes)
{
    bool clockWritten = false;
    for (int i = 0; i < bytes.size(); ++i) {
        const int at = address + i;
        if (at >= readPasswordAddress && at < passwordEnd) {
            // Passwords are write-only: they read as 00h.
            QByteArray& password = at < fullPasswordAddress ? readPassword : fullPassword;
            password[(at - readPasswordAddress) % 8] = bytes[i];
            continue;
        }
        const quint8 mask = registerWriteMask(at);
        mem[at] = char((quint8(mem[at]) & ~mask) | (quint8(bytes[i]) & mask));
        clockWritten |= at < clockAddress + 4;
    }
    if (clockWritten)
        rtcMs = qint64(counter(clockAddress, 4)) * 1000;
}

void Ds1925Chip::clearLog()
{
    // Clear Memory resets the mission: log, stamp, counter, alarm flags and the mission control
    // register; the device counter survives.
    mem.replace(logStart, logSize, QByteArray(logSize, char(0xFF)));
    mem.replace(backupStart, 64, QByteArray(64, char(0xFF)));
    setCounter(missionStampAddress, 4, 0xFFFFFFFF);
    setCounter(missionCountAddress, 3, 0);
    setStatusBit(alarmStatusAddress, lowFlag | highFlag, false);
    mem[missionControlAddress] = 0;
    setStatusBit(generalStatusAddress, memoryClearedBit, true);
}

void Ds1925Chip::beginMission()
{
    const bool startOnAlarm = statusBit(missionControlAddress, startOnAlarmBit);
    const qint64 now = rtcMs / 1000;
    setStatusBit(generalStatusAddress, missionBit, true);
    setStatusBit(generalStatusAddress, memoryClearedBit, false);
    setStatusBit(generalStatusAddress, waitingForAlarmBit, startOnAlarm);
    // The stamp marks the start command; with start on alarm it marks the alarm instead.
    if (!startOnAlarm)
        setCounter(missionStampAddress, 4, quint32(now));
    mem.replace(backupStart, 64, mem.mid(registerStart, 64));
    nextSampleSecond = now + qint64(counter(startDelayAddress, 3)) * 60;
}

void Ds1925Chip::catchUp()
{
    const qint64 now = clock.nowMs();
    if (now > lastCatchUpMs) {
        const qint64 elapsed = now - lastCatchUpMs;
        lastCatchUpMs = now;
        if (statusBit(clockControlAddress, oscillatorBit)) {
            rtcMs += elapsed;
            runMission();
        }
    }
    renderClock();
}

void Ds1925Chip::runMission()
{
    while (statusBit(generalStatusAddress, missionBit) && nextSampleSecond * 1000 <= rtcMs) {
        // Alarm tests before the mission starts are only counted when very many are due.
        const qint64 due = (rtcMs / 1000 - nextSampleSecond) / intervalSeconds() + 1;
        if (statusBit(generalStatusAddress, waitingForAlarmBit) && due > maxCaughtUpSamples) {
            const qint64 skipped = due - maxCaughtUpSamples;
            setCounter(deviceCountAddress, 3, quint32((counter(deviceCountAddress, 3) + skipped) & 0xFFFFFF));
            nextSampleSecond += skipped * intervalSeconds();
        }
        const qint64 lineMs = lastCatchUpMs - (rtcMs - nextSampleSecond * 1000);
        takeSample(nextSampleSecond, lineMs);
        nextSampleSecond += intervalSeconds();
    }
}

void Ds1925Chip::takeSample(qint64 sampleSecond, qint64 lineMs)
{
    const quint16 code = sensorCode(lineMs);
    mem[latestTemperatureAddress] = char(code & 0xFF);
    mem[latestTemperatureAddress + 1] = char(code >> 8);
    setCounter(deviceCountAddress, 3, counter(deviceCountAddress, 3) + 1);

    // Alarms compare the upper byte with the thresholds.
    const int upper = code >> 8;
    const quint8 enables = quint8(mem[alarmEnableAddress]);
    const bool low = (enables & lowAlarmEnable) && upper <= quint8(mem[lowThresholdAddress]);
    const bool high = (enables & highAlarmEnable) && upper >= quint8(mem[highThresholdAddress]);
    if (low)
        setStatusBit(alarmStatusAddress, lowFlag, true);
    if (high)
        setStatusBit(alarmStatusAddress, highFlag, true);

    if (statusBit(generalStatusAddress, waitingForAlarmBit)) {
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
        mem[at] = char(code >> 8);
        mem[at + 1] = char(code & 0xFF);
    } else {
        mem[at] = char(upper);
    }
    setCounter(missionCountAddress, 3, quint32(count + 1));
    if ((count + 1) * width >= logSize)
        setStatusBit(generalStatusAddress, missionBit, false);
}

quint16 Ds1925Chip::sensorCode(qint64 lineMs)
{
    double celsius;
    if (!queuedTemperatures.empty()) {
        celsius = queuedTemperatures.front();
        queuedTemperatures.pop_front();
    } else {
        celsius = temperatureSource(lineMs);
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
    const int rate = std::max(1, int(counter(rateAddress, 2) & 0x3FFF));
    return statusBit(clockControlAddress, secondsBit) ? rate : rate * 60;
}

quint32 Ds1925Chip::counter(int address, int bytes) const
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(mem[address + i]);
    return value;
}

void Ds1925Chip::setCounter(int address, int bytes, quint32 value)
{
    for (int i = 0; i < bytes; ++i)
        mem[address + i] = char((value >> (8 * i)) & 0xFF);
}

bool Ds1925Chip::statusBit(int address, quint8 bit) const
{
    return quint8(mem[address]) & bit;
}

void Ds1925Chip::setStatusBit(int address, quint8 bit, bool on)
{
    const quint8 value = quint8(mem[address]);
    mem[address] = char(on ? (value | bit) : (value & ~bit));
}

void Ds1925Chip::renderClock()
{
    setCounter(clockAddress, 4, quint32(rtcMs / 1000));
}

QByteArray Ds1925Chip::memory()
{
    catchUp();
    return mem;
}

void Ds1925Chip::pokeMemory(int address, const QByteArray& bytes)
{
    catchUp();
    bool clockWritten = false;
    for (int i = 0; i < bytes.size() && address + i < memorySize; ++i) {
        const int at = address + i;
        if (at >= readPasswordAddress && at < passwordEnd) {
            QByteArray& password = at < fullPasswordAddress ? readPassword : fullPassword;
            password[(at - readPasswordAddress) % 8] = bytes[i];
            continue;
        }
        mem[at] = bytes[i];
        clockWritten |= at >= clockAddress && at < clockAddress + 4;
    }
    if (clockWritten)
        rtcMs = qint64(counter(clockAddress, 4)) * 1000;
}

quint32 Ds1925Chip::clockCount()
{
    catchUp();
    return quint32(rtcMs / 1000);
}

void Ds1925Chip::setClock(const QDateTime& localTime)
{
    catchUp();
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    rtcMs = std::max<qint64>(0, epoch.msecsTo(localTime));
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
    return int(std::clamp(std::lround((celsius + 41.0) * 2.0), 0L, 255L));
}

void Ds1925Chip::setPasswords(const QByteArray& readPasswordBytes, const QByteArray& fullPasswordBytes, bool enabled)
{
    readPassword = readPasswordBytes.left(8).leftJustified(8, char(0));
    fullPassword = fullPasswordBytes.left(8).leftJustified(8, char(0));
    mem[passwordControlAddress] = char(enabled ? passwordsOn : 0x00);
}

void Ds1925Chip::setTemperatureSource(std::function<double(qint64)> source)
{
    temperatureSource = std::move(source);
}

void Ds1925Chip::queueTemperatures(const QVector<double>& celsius)
{
    queuedTemperatures.insert(queuedTemperatures.end(), celsius.begin(), celsius.end());
}

void Ds1925Chip::backdate(qint64 lineMs)
{
    catchUp();
    if (lineMs >= lastCatchUpMs)
        return;
    if (statusBit(clockControlAddress, oscillatorBit))
        rtcMs -= lastCatchUpMs - lineMs;
    lastCatchUpMs = lineMs;
    renderClock();
}

void Ds1925Chip::startMission(const MissionSetup& setup)
{
    setStatusBit(generalStatusAddress, missionBit, false);
    clearLog();
    setCounter(rateAddress, 2, quint32(setup.rate & 0x3FFF));
    mem[lowThresholdAddress] = char(setup.lowCode);
    mem[highThresholdAddress] = char(setup.highCode);
    mem[alarmEnableAddress] = char(lowAlarmEnable | highAlarmEnable);
    mem[clockControlAddress] = char(oscillatorBit | (setup.secondsSampling ? secondsBit : 0));
    mem[missionControlAddress] = char(logTemperatureBit | (setup.highResolution ? highResolutionBit : 0)
                                      | (setup.startOnAlarm ? startOnAlarmBit : 0));
    setCounter(startDelayAddress, 3, quint32(setup.delayMinutes));
    beginMission();
}
