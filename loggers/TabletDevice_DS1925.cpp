#include "loggers/TabletDevice_DS1925.h"

#include <QDebug>

#include "core/LoggerTime.h"
#include "loggers/ClockReading.h"
#include "loggers/LoggerComment.h"
#include "loggers/LoggerTemperatureRanges.h"
#include "loggers/MissionValidation.h"
#include "onewire/TabletDeviceFactory.h"

#include <algorithm>

namespace {

RegisterTabletDeviceFactory<TabletDevice_DS1925> registerDS1925(TabletDevice_DS1925::familyCode);

// Register page addresses.
constexpr int clockAddress = 0x200;
constexpr int rateAddress = 0x206;
constexpr int lowThresholdAddress = 0x208;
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
constexpr int userMemoryEnd = 0x200;
constexpr int commentCheckAddress = 0x0060;

// Register bits the program relies on.
constexpr quint8 lowAlarmBit = 0x01;
constexpr quint8 highAlarmBit = 0x02;
constexpr quint8 oscillatorBit = 0x01;
constexpr quint8 secondsBit = 0x02;
constexpr quint8 logTemperatureBit = 0x01;
constexpr quint8 highResolutionBit = 0x04;
constexpr quint8 startOnAlarmBit = 0x20;
constexpr quint8 missionBit = 0x02;
constexpr quint8 memoryClearedBit = 0x08;
constexpr quint8 passwordsOn = 0xAA;

constexpr int capacity8 = 125440;
constexpr int capacity16 = 62720;
constexpr quint32 noTime = 0xFFFFFFFF;
constexpr quint32 firstCountFrom1970 = 946684801;
constexpr int readStartBytes = 513;
constexpr int attempts = 8;
constexpr int retryPauseMs = 100;

// Power pulses: the mission commands get the long pulse, clearing the log the time the chip
// maker's software gives it, the other commands the chip's standard times.
constexpr int missionPulseMs = 515;
constexpr int clearLogPulseMs = 1500;
constexpr int clearUserPulseMs = 15;
constexpr int voltagePulseMs = 15;
constexpr quint8 clearLogSelect = 0x01;
constexpr quint8 clearUserSelect = 0x00;

constexpr double offset = -41.0;
constexpr double rangeMin = -40.0;
constexpr double rangeMax = 85.0;
constexpr int rawMin = 2;

const MissionValidation::IntervalLimits intervalLimits = {180, 16383, 180, 982980};
constexpr int maxDelayMinutes = 16777214;

const TabletDevice::Range& range8()
{
    static const TabletDevice::Range range = LoggerTemperatureRanges::eightBit(offset, rangeMin, rangeMax, rawMin);
    return range;
}

const TabletDevice::Range& range16()
{
    static const TabletDevice::Range range = LoggerTemperatureRanges::sixteenBit(offset, rangeMin, rangeMax, rawMin);
    return range;
}

quint32 littleEndian(const QByteArray& bytes, int address, int count)
{
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[address + i]);
    return value;
}

void putLittleEndian(QByteArray& bytes, int offset, int count, quint32 value)
{
    for (int i = 0; i < count; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

TabletDevice* TabletDevice_DS1925::create(const RomCode& rom, OneWireSession* session)
{
    if (rom.size() != 8 || rom.at(0) != familyCode)
        return nullptr;
    auto* device = new TabletDevice_DS1925(rom, session);
    if (device->modelName().isEmpty())
        device->readIdentity();
    return device;
}

TabletDevice* TabletDevice_DS1925::create(const RomCode& rom, const QByteArray& memoryImage)
{
    if (rom.size() != 8 || rom.at(0) != familyCode)
        return nullptr;
    auto* device = new TabletDevice_DS1925(rom, nullptr);
    if (memoryImage.size() >= requiredImageSize(memoryImage)) {
        device->m_image = memoryImage.left(requiredImageSize(memoryImage));
        device->decode();
    }
    if (device->modelName().isEmpty()) {
        delete device;
        return nullptr;
    }
    return device;
}

int TabletDevice_DS1925::requiredImageSize(const QByteArray& image)
{
    if (image.size() < registersEnd)
        return fullImageSize;
    const int width = (quint8(image[missionControlAddress]) & highResolutionBit) ? 2 : 1;
    const qint64 length = logStart + qint64(littleEndian(image, missionCountAddress, 3)) * width;
    return int(std::min<qint64>(length, fullImageSize));
}

QDateTime TabletDevice_DS1925::decodeReading(quint32 count)
{
    if (count == noTime)
        return QDateTime();
    return ClockReading::fromCount(count < firstCountFrom1970 ? 2000 : 1970, count);
}

QDateTime TabletDevice_DS1925::decodeTime(quint32 count)
{
    return LoggerTime::fromClock(decodeReading(count));
}

quint32 TabletDevice_DS1925::encodeTime(const QDateTime& time)
{
    const qint64 seconds = time.isValid() ? LoggerTime::clockSeconds(time) : 0;
    return seconds < 0 ? 0 : quint32(std::min<qint64>(seconds, noTime - 1));
}

TabletDevice_DS1925::TabletDevice_DS1925(const RomCode& rom, OneWireSession* session)
    : TabletDevice(rom, session)
    , m_protocol(*this)
{
    m_next.thresholds = {rawMin, range8().rawMax};
    m_next.interval = intervalLimits.minutesMinimum;
    m_temperature.name = QStringLiteral("Температурные замеры");
    m_temperature.kind = 1;
    m_temperature.hasThresholds = true;
    readIdentity();
}

void TabletDevice_DS1925::setNames()
{
    m_familyText = QStringLiteral("VI-5 (%1)").arg(QStringLiteral("DS1925"));
    m_modelText = QStringLiteral("VA-5V (%1)").arg(QStringLiteral("DS1925L-F5"));
}

bool TabletDevice_DS1925::readIdentity()
{
    if (!session)
        return false;
    if (!m_modelText.isEmpty()) {
        if (m_passwords.readSource() == LoggerPasswords::Source::Unset)
            m_passwords.setReadSource(LoggerPasswords::Source::Blank);
        return true;
    }
    // A logger protected against reading answers only to the settings store's password.
    for (LoggerPasswords::Source source : {LoggerPasswords::Source::Blank, LoggerPasswords::Source::Settings}) {
        m_passwords.setReadSource(source);
        QByteArray page;
        if (selectRetry()
            && m_protocol.readBlock(registerPage, registersEnd - registerPage, m_passwords.readAccess(), &page)) {
            setNames();
            return true;
        }
    }
    m_passwords.setReadSource(LoggerPasswords::Source::Unset);
    return false;
}

void TabletDevice_DS1925::clearData()
{
    m_image.clear();
    m_temperature.values.clear();
    computeStatistics(m_temperature);
    m_readContinues = false;
}

bool TabletDevice_DS1925::readNext(bool* finished, int* percent)
{
    const bool complete = isMemoryComplete();
    if (finished)
        *finished = complete;
    if (m_image.size() < readStartBytes)
        m_readStartTime = QDateTime::currentDateTime();

    if (complete) {
        m_image.truncate(requiredImageSize(m_image));
        m_readContinues = false;
    } else {
        bool done = false;
        for (int attempt = 0; attempt < attempts && !done; ++attempt) {
            const int sizeBefore = m_image.size();
            // The log is read in its own 64-byte pages: a read of 32-byte pages ends before it.
            // A read that another operation interrupted is not continued either.
            if (m_readContinues
                && ((!m_protocol.readsLogPages() && m_protocol.nextAddress() >= logStart)
                    || m_protocol.nextAddress() != m_image.size()))
                m_readContinues = false;
            if (m_readContinues)
                done = m_protocol.readPage(m_image);
            else
                done = (select() || m_protocol.lineFailed())
                    && m_protocol.startRead(m_image.size(), m_passwords.readAccess()) && m_protocol.readPage(m_image);
            m_readContinues = done;
            if (!done) {
                m_image.truncate(sizeBefore);
                if (isAdapterGone())
                    break;
                waitMs(retryPauseMs);
            }
        }
        if (!done) {
            qWarning().noquote() << QStringLiteral("Warning: TabletDevice_DS1925::readNext: 0x%1 failed;")
                                        .arg(m_image.size(), 5, 16, QLatin1Char('0'))
                                 << m_protocol.lastFailure();
            return false;
        }
    }
    if (percent)
        *percent = int(std::min<qint64>(100, qint64(m_image.size()) * 100 / requiredImageSize(m_image)));
    return true;
}

bool TabletDevice_DS1925::isMemoryComplete() const
{
    return requiredImageSize(m_image) <= m_image.size();
}

bool TabletDevice_DS1925::readRegisters()
{
    if (!selectRetry())
        return false;
    // Bytes added here carry no data; a later full read goes on after them.
    if (m_image.size() < registersEnd)
        m_image.append(QByteArray(registersEnd - m_image.size(), char(0xFF)));
    QByteArray commentPage;
    QByteArray registerBytes;
    if (!m_protocol.readBlock(LoggerComment::address, 32, m_passwords.readAccess(), &commentPage)
        || !m_protocol.readBlock(registerPage, registersEnd - registerPage, m_passwords.readAccess(), &registerBytes))
        return false;
    m_image.replace(LoggerComment::address, commentPage.size(), commentPage);
    m_image.replace(registerPage, registerBytes.size(), registerBytes);
    m_readStartTime = QDateTime::currentDateTime();
    decodeRegisters();
    return true;
}

void TabletDevice_DS1925::decode()
{
    decodeRegisters();
    decodeLog();
}

void TabletDevice_DS1925::decodeRegisters()
{
    if (m_image.size() < registersEnd)
        return;
    setNames();
    const auto byte = [this](int address) { return quint8(m_image[address]); };
    Registers r;
    r.clockReading = decodeReading(littleEndian(m_image, clockAddress, 4));
    r.clock = LoggerTime::fromClock(r.clockReading);
    r.missionStamp = decodeTime(littleEndian(m_image, missionStampAddress, 4));
    r.thresholds = {byte(lowThresholdAddress), byte(lowThresholdAddress + 1)};
    r.latestCode = int(littleEndian(m_image, latestTemperatureAddress, 2));
    r.oscillator = byte(clockControlAddress) & oscillatorBit;
    r.secondsSampling = byte(clockControlAddress) & secondsBit;
    r.highResolution = byte(missionControlAddress) & highResolutionBit;
    r.startOnAlarm = byte(missionControlAddress) & startOnAlarmBit;
    r.lowFlag = byte(alarmStatusAddress) & lowAlarmBit;
    r.highFlag = byte(alarmStatusAddress) & highAlarmBit;
    r.missionRunning = byte(generalStatusAddress) & missionBit;
    r.memoryCleared = byte(generalStatusAddress) & memoryClearedBit;
    const int rate = int(littleEndian(m_image, rateAddress, 2));
    r.interval = r.secondsSampling ? rate : rate * 60;
    r.startDelay = int(littleEndian(m_image, startDelayAddress, 3)) * 60;
    r.missionCount = int(littleEndian(m_image, missionCountAddress, 3));
    r.deviceCount = int(littleEndian(m_image, deviceCountAddress, 3));
    r.passwordEnabled = byte(passwordControlAddress) == passwordsOn;
    m_registers = r;

    m_commentText = LoggerComment::decode(m_image.mid(LoggerComment::address, 32));

    // The log never wraps: its first sample is the mission's first.
    const int kept = std::min(m_registers.missionCount, logCapacity());
    m_firstSample = kept > 0 ? missionStartTime() : QDateTime();
    m_lastSample = kept > 0 && m_firstSample.isValid() ? m_firstSample.addSecs(qint64(kept - 1) * m_registers.interval)
                                                       : QDateTime();
}

void TabletDevice_DS1925::decodeLog()
{
    m_temperature.values.clear();
    if (isMemoryComplete() && m_image.size() >= registersEnd && !m_registers.memoryCleared
        && m_registers.missionCount > 0) {
        const Range& range = temperatureRange();
        m_temperature.lowThreshold = range.toValue(m_registers.thresholds.low << range.thresholdShift);
        m_temperature.highThreshold = range.toValue(m_registers.thresholds.high << range.thresholdShift);
        const int count = std::min(m_registers.missionCount, logCapacity());
        m_temperature.values.reserve(count);
        for (int i = 0; i < count; ++i) {
            const int code = m_registers.highResolution
                ? quint8(m_image[logStart + 2 * i]) << 8 | quint8(m_image[logStart + 2 * i + 1])
                : quint8(m_image[logStart + i]);
            m_temperature.values.append(range.toValue(code));
        }
    }
    computeStatistics(m_temperature);
}

bool TabletDevice_DS1925::attachSettingsPasswords()
{
    m_passwords.setFullSource(LoggerPasswords::Source::Settings);
    return true;
}

bool TabletDevice_DS1925::usesSettingsPasswords() const
{
    return m_passwords.readSource() == LoggerPasswords::Source::Settings;
}

void TabletDevice_DS1925::setPasswords(const QString& readPassword, const QString& fullPassword)
{
    m_passwords.setNext(readPassword, fullPassword);
}

bool TabletDevice_DS1925::setClockSetTime(const QDateTime& time)
{
    m_clockSet = time;
    return true;
}

const QStringList& TabletDevice_DS1925::samplingModeNames() const
{
    return MissionValidation::samplingModeNames();
}

void TabletDevice_DS1925::setNewSecondsSampling(int mode)
{
    const bool seconds = mode != 0;
    if (seconds == m_next.secondsSampling)
        return;
    m_next.secondsSampling = seconds;
    m_next.interval = MissionValidation::intervalInMode(m_next.interval, seconds, intervalLimits);
}

QString TabletDevice_DS1925::missionStateText() const
{
    if (!m_registers.missionRunning)
        return QStringLiteral("Миссия остановлена");
    const QString running = QStringLiteral("Идёт выпонение миссии");
    if (m_registers.startOnAlarm)
        return m_registers.missionStamp.isValid() ? running : QStringLiteral("Ожидание запуска измерений");
    const QDateTime firstSampleDue = m_registers.missionStamp.addSecs(m_registers.startDelay);
    return m_registers.missionStamp.isValid() && firstSampleDue < m_registers.clock
        ? running
        : QStringLiteral("Ожидание задержки запуска измерений");
}

QDateTime TabletDevice_DS1925::missionStartTime() const
{
    // The chip stamps the start command; the first sample follows the start delay, unless the
    // mission waited for an alarm, which is stamped itself.
    if (m_registers.missionStamp.isValid())
        return m_registers.startOnAlarm ? m_registers.missionStamp
                                        : m_registers.missionStamp.addSecs(m_registers.startDelay);
    return m_registers.missionRunning && m_registers.startDelay > 0
        ? ClockReading::firstSampleDue(m_registers.clockReading, m_registers.startDelay)
        : QDateTime();
}

QDateTime TabletDevice_DS1925::missionEndTime() const
{
    if (m_registers.missionRunning)
        return QDateTime();
    const QDateTime start = missionStartTime();
    if (m_registers.missionCount == 0 || !start.isValid())
        return start;
    return start.addSecs(qint64(m_registers.missionCount - 1) * m_registers.interval);
}

const QStringList& TabletDevice_DS1925::temperatureResolutionNames() const
{
    return LoggerTemperatureRanges::resolutionNames();
}

const TabletDevice::Range& TabletDevice_DS1925::temperatureRange() const
{
    return m_registers.highResolution ? range16() : range8();
}

const TabletDevice::Range& TabletDevice_DS1925::newTemperatureRange() const
{
    return m_next.highResolution ? range16() : range8();
}

double TabletDevice_DS1925::currentTemperature() const
{
    return range16().toValue(m_registers.latestCode);
}

QString TabletDevice_DS1925::setNewTemperatureThresholds(const Thresholds& thresholds)
{
    return MissionValidation::checkThresholds(newTemperatureRange(), thresholds,
                                              MissionValidation::temperatureMessages(), &m_next.thresholds);
}

int TabletDevice_DS1925::logCapacity() const
{
    return m_registers.highResolution ? capacity16 : capacity8;
}

int TabletDevice_DS1925::newLogCapacity() const
{
    return m_next.highResolution ? capacity16 : capacity8;
}

int TabletDevice_DS1925::maxSampleInterval() const
{
    return m_next.secondsSampling ? intervalLimits.secondsMaximum : intervalLimits.minutesMaximum;
}

QString TabletDevice_DS1925::setNewSampleInterval(int seconds)
{
    return MissionValidation::checkSampleInterval(seconds, m_next.secondsSampling, intervalLimits, &m_next.interval);
}

int TabletDevice_DS1925::maxStartDelay() const
{
    return maxDelayMinutes * 60;
}

QString TabletDevice_DS1925::setNewStartDelay(int seconds)
{
    return MissionValidation::checkStartDelay(seconds, maxDelayMinutes, &m_next.startDelay);
}

QDateTime TabletDevice_DS1925::newMissionStartTime() const
{
    return (m_clockSet.isValid() ? m_clockSet : QDateTime::currentDateTime()).addSecs(m_next.startDelay);
}

QDateTime TabletDevice_DS1925::newMissionEndTime() const
{
    return newMissionStartTime().addSecs(qint64(newLogCapacity()) * m_next.interval);
}

int TabletDevice_DS1925::maxCommentLength() const
{
    return LoggerComment::maxLength;
}

QByteArray TabletDevice_DS1925::registerPageForMission() const
{
    QByteArray page = m_image.mid(registerPage, 32);
    putLittleEndian(page, clockAddress - registerPage, 4,
                    encodeTime(m_clockSet.isValid() ? m_clockSet : QDateTime::currentDateTime()));
    const int rate = m_next.secondsSampling ? m_next.interval : m_next.interval / 60;
    putLittleEndian(page, rateAddress - registerPage, 2, quint32(rate));
    page[lowThresholdAddress - registerPage] = char(m_next.thresholds.low);
    page[lowThresholdAddress + 1 - registerPage] = char(m_next.thresholds.high);
    // Both alarms on; the clock running; logging temperature, not waiting for an alarm.
    page[alarmEnableAddress - registerPage] = char(lowAlarmBit | highAlarmBit);
    page[clockControlAddress - registerPage] = char(oscillatorBit | (m_next.secondsSampling ? secondsBit : 0));
    page[missionControlAddress - registerPage]
        = char(logTemperatureBit | (m_next.highResolution ? highResolutionBit : 0));
    putLittleEndian(page, startDelayAddress - registerPage, 3, quint32(m_next.startDelay / 60));
    return page;
}

bool TabletDevice_DS1925::readRegisterPageInto()
{
    QByteArray page;
    if (!m_protocol.readBlock(registerPage, registersEnd - registerPage, m_passwords.readAccess(), &page))
        return false;
    m_image.replace(registerPage, page.size(), page);
    decodeRegisters();
    return true;
}

bool TabletDevice_DS1925::startMission()
{
    if (m_image.size() < registersEnd || !selectRetry())
        return false;
    const QByteArray full = m_passwords.fullAccess();
    if (m_registers.missionRunning && !m_protocol.command(Ds1925Protocol::stopMission, full, missionPulseMs))
        return false;
    if (!m_registers.memoryCleared) {
        if (!m_protocol.command(Ds1925Protocol::clearMemory, QByteArray(1, char(clearLogSelect)) + full,
                                clearLogPulseMs))
            return false;
    }

    // Clearing resets the mission control register, so the register page is written after it.
    QByteArray passwordBlock(1, char(m_passwords.nextProtects() ? passwordsOn : 0x00));
    passwordBlock += m_passwords.nextRead() + m_passwords.nextFull();
    QByteArray filler;
    for (int i = 0; i < 32; ++i)
        filler.append(char(i));
    if (!m_protocol.writeMemory(registerPage, registerPageForMission(), full)
        || !m_protocol.writeMemory(passwordControlAddress, passwordBlock, full)
        || !m_protocol.writeScratchpad(0x0000, filler))
        return false;
    m_registers.thresholds = m_next.thresholds;

    m_passwords.setReadSource(LoggerPasswords::Source::NextMission);
    m_passwords.setFullSource(LoggerPasswords::Source::NextMission);
    bool started = m_protocol.command(Ds1925Protocol::startMission, m_passwords.fullAccess(), missionPulseMs);
    if (started) {
        m_readStartTime = QDateTime::currentDateTime();
        started = readRegisterPageInto();
    }
    m_passwords.settleAfterStart();
    return started;
}

bool TabletDevice_DS1925::stopMission()
{
    if (!m_registers.missionRunning)
        return true;
    if (!selectRetry())
        return false;
    m_protocol.command(Ds1925Protocol::stopMission, m_passwords.fullAccess(), missionPulseMs);
    return readRegisterPageInto() && !m_registers.missionRunning;
}

bool TabletDevice_DS1925::setClockStopped(bool stop)
{
    if (m_registers.oscillator == !stop)
        return true;
    if (!selectRetry())
        return false;
    if (stop && m_registers.missionRunning && !stopMission())
        return false;
    const quint8 control = quint8((stop ? 0 : oscillatorBit) | (m_registers.secondsSampling ? secondsBit : 0));
    if (!m_protocol.writeMemory(clockControlAddress, QByteArray(1, char(control)), m_passwords.fullAccess()))
        return false;
    m_registers.oscillator = !stop;
    if (m_image.size() >= registersEnd)
        m_image[clockControlAddress] = char(control);
    return true;
}

double TabletDevice_DS1925::readVoltage(QString* error)
{
    if (m_registers.missionRunning) {
        if (error)
            *error = QStringLiteral("Невозможно определить напряжение питания во время выполнения миссии");
        return 0.0;
    }
    quint16 value = 0;
    if (!selectRetry() || !m_protocol.measure(Ds1925Protocol::batteryVoltage, voltagePulseMs, &value)) {
        if (error)
            *error = QStringLiteral("Ошибка чтения напряжения");
        return 0.0;
    }
    if (error)
        error->clear();
    return value / 1024.0;
}

QString TabletDevice_DS1925::failedCommentWrite() const
{
    return m_registers.passwordEnabled ? QStringLiteral("Ошибка: Возможно защищено паролем")
                                       : QStringLiteral("Ошибка записи комментария\nВозможно память повреждена");
}

bool TabletDevice_DS1925::writeUserPage(int address, const QByteArray& page)
{
    return m_protocol.writeMemory(address, page, m_passwords.fullAccess());
}

QString TabletDevice_DS1925::writeComment(const QString& text)
{
    if (m_image.size() < userMemoryEnd)
        return QStringLiteral("Программная ошибка");
    const QByteArray bytes = LoggerComment::encode(text);
    // 31 characters and the closing 00h fill the page exactly.
    if (bytes.size() > LoggerComment::maxLength + 1)
        return LoggerComment::tooLongMessage();
    if (LoggerComment::decode(bytes) == m_commentText)
        return QString();
    if (!selectRetry())
        return QStringLiteral("Ошибка записи комментария");

    // User memory is flash: bytes can only lose bits until the memory is cleared. When the new
    // page needs a bit back, the whole user memory is read, cleared and written again.
    const QByteArray page = bytes + QByteArray(32 - bytes.size(), char(0xFF));
    QByteArray user;
    if (!m_protocol.readBlock(0, userMemoryEnd, m_passwords.readAccess(), &user))
        return failedCommentWrite();
    const QByteArray stored = user.mid(LoggerComment::address, 32);
    bool programmable = true;
    for (int i = 0; i < 32; ++i)
        programmable &= (quint8(stored[i]) & quint8(page[i])) == quint8(page[i]);
    if (!programmable) {
        if (!m_protocol.command(Ds1925Protocol::clearMemory,
                                QByteArray(1, char(clearUserSelect)) + m_passwords.fullAccess(), clearUserPulseMs))
            return failedCommentWrite();
        for (int address = 0; address < userMemoryEnd; address += 32) {
            const QByteArray kept = user.mid(address, 32);
            if (address != LoggerComment::address && !isBlank(kept) && !writeUserPage(address, kept))
                return failedCommentWrite();
        }
    }
    if (!writeUserPage(LoggerComment::address, page))
        return failedCommentWrite();

    QByteArray before;
    QByteArray written;
    if (!m_protocol.readBlock(commentCheckAddress, 32, m_passwords.readAccess(), &before)
        || !m_protocol.readBlock(LoggerComment::address, 32, m_passwords.readAccess(), &written))
        return QStringLiteral("Критическая ошибка при работе с памятью регистратора\nВероятно повреждение памяти");
    if (written != page)
        return failedCommentWrite();
    m_image.replace(commentCheckAddress, 32, before);
    m_image.replace(LoggerComment::address, 32, written);
    m_commentText = LoggerComment::decode(written);
    return QString();
}
