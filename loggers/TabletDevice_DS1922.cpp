#include "loggers/TabletDevice_DS1922.h"

#include "core/LoggerTime.h"
#include "loggers/BcdClock.h"
#include "loggers/ClockReading.h"
#include "loggers/Ds1922Calibration.h"
#include "loggers/Ds1922Model.h"
#include "loggers/LoggerComment.h"
#include "loggers/LoggerTemperatureRanges.h"
#include "loggers/MissionValidation.h"
#include "onewire/TabletDeviceFactory.h"

#include <algorithm>

using namespace BcdClock;
using Source = LoggerPasswords::Source;

namespace {

RegisterTabletDeviceFactory<TabletDevice_DS1922> registerDS1922(TabletDevice_DS1922::familyCode);

// Memory areas.
constexpr int pageSize = 32;
constexpr int commentAddress = LoggerComment::address;
constexpr int commentSize = 32;
constexpr int registerAddress = 0x0200;
constexpr int registerSize = 64;
constexpr int calibrationAddress = 0x0240;
constexpr int calibrationSize = 32;
constexpr int logAddress = 0x1000;
constexpr int logSize = 8192;

// Registers, as offsets into the register pages.
constexpr int clockOffset = 0x00;
constexpr int rateOffset = 0x06;
constexpr int temperatureThresholdOffset = 0x08;
constexpr int humidityThresholdOffset = 0x0A;
constexpr int latestTemperatureOffset = 0x0C;
constexpr int latestHumidityOffset = 0x0E;
constexpr int temperatureEnableOffset = 0x10;
constexpr int humidityEnableOffset = 0x11;
constexpr int clockControlOffset = 0x12;
constexpr int missionControlOffset = 0x13;
constexpr int alarmStatusOffset = 0x14;
constexpr int generalStatusOffset = 0x15;
constexpr int startDelayOffset = 0x16;
constexpr int missionStampOffset = 0x19;
constexpr int missionCounterOffset = 0x20;
constexpr int deviceCounterOffset = 0x23;
constexpr int configurationOffset = 0x26;
constexpr int passwordControlOffset = 0x27;
constexpr int passwordsEnd = 0x38;

// Register bits.
constexpr quint8 oscillatorBit = 0x01;
constexpr quint8 secondsBit = 0x02;
constexpr quint8 logTemperatureBit = 0x01;
constexpr quint8 logHumidityBit = 0x02;
constexpr quint8 temperature16Bit = 0x04;
constexpr quint8 humidity16Bit = 0x08;
constexpr quint8 rolloverBit = 0x10;
constexpr quint8 startOnAlarmBit = 0x20;
constexpr quint8 bothAlarmsEnabled = 0x03;
constexpr quint8 temperatureLowFlag = 0x01;
constexpr quint8 temperatureHighFlag = 0x02;
constexpr quint8 humidityLowFlag = 0x04;
constexpr quint8 humidityHighFlag = 0x08;
constexpr quint8 missionInProgressBit = 0x02;
constexpr quint8 memoryClearedBit = 0x08;
constexpr quint8 waitingForAlarmBit = 0x10;
constexpr quint8 passwordsEnabled = 0xAA;

// Commands.
constexpr quint8 readMemoryCommand = 0x69;
constexpr quint8 writeScratchpadCommand = 0x0F;
constexpr quint8 readScratchpadCommand = 0xAA;
constexpr quint8 copyScratchpadCommand = 0x99;
constexpr quint8 clearMemoryCommand = 0x96;
constexpr quint8 startMissionCommand = 0xCC;
constexpr quint8 stopMissionCommand = 0x33;

constexpr int attempts = 8;
constexpr int retryPauseMs = 100;
constexpr int clearMemoryMs = 10;

constexpr MissionValidation::IntervalLimits intervalLimits = {1, 16383, 60, 982980};
constexpr int maxDelayMinutes = 16777214;
constexpr int maxDelay = 1006632840;
constexpr int longestStoredDelay = 1006632900;

int littleEndian(const QByteArray& bytes, int offset, int size)
{
    int value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

QByteArray littleEndianBytes(int value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

// Seconds, minutes, hours, day, month, year − 2000, all BCD.
QDateTime decodeClock(const QByteArray& bytes, int offset)
{
    const auto at = [&](int i) { return quint8(bytes.at(offset + i)); };
    return reading(2000 + fromBcd(at(5)), fromBcd(at(4) & 0x3F), fromBcd(at(3)), decodeHours(at(2)), fromBcd(at(1)),
                   fromBcd(at(0)));
}

QByteArray encodeClock(const QDateTime& time)
{
    QByteArray bytes;
    for (int value : {time.time().second(), time.time().minute(), time.time().hour(), time.date().day(),
                      time.date().month(), time.date().year() % 100})
        bytes.append(char(toBcd(value)));
    return bytes;
}

double convert(const TabletDevice::Range& range, int code)
{
    const double value = range.toValue(code);
    return range.clamp ? std::clamp(value, range.min, range.max) : value;
}

} // namespace

// ---- Construction and identification ----

TabletDevice_DS1922::TabletDevice_DS1922(const RomCode& rom, OneWireSession* session)
    : TabletDevice(rom, session)
    , m_reader(*this, readMemoryCommand, imageSize, m_readContinues, m_readStartTime)
{
    setUpChannels();
    readIdentity();
}

TabletDevice_DS1922::TabletDevice_DS1922(const RomCode& rom, const QByteArray& memoryImage)
    : TabletDevice(rom, nullptr)
    , m_reader(*this, readMemoryCommand, imageSize, m_readContinues, m_readStartTime)
{
    setUpChannels();
    if (memoryImage.size() < imageSize)
        return;
    m_image = memoryImage.left(imageSize);
    if (setModel(quint8(m_image.at(registerAddress + configurationOffset))))
        decode();
}

TabletDevice* TabletDevice_DS1922::create(const RomCode& rom, OneWireSession* session)
{
    if (rom.size() != 8 || rom.at(0) != familyCode)
        return nullptr;
    auto* device = new TabletDevice_DS1922(rom, session);
    if (device->modelName().isEmpty())
        device->readIdentity();
    return device;
}

TabletDevice* TabletDevice_DS1922::create(const RomCode& rom, const QByteArray& memoryImage)
{
    if (rom.size() != 8 || rom.at(0) != familyCode)
        return nullptr;
    auto* device = new TabletDevice_DS1922(rom, memoryImage);
    if (device->modelName().isEmpty()) {
        delete device;
        return nullptr;
    }
    return device;
}

void TabletDevice_DS1922::setUpChannels()
{
    m_temperature.name = QStringLiteral("Температурные замеры");
    m_temperature.kind = 1;
    m_temperature.hasThresholds = true;
    m_humidity.name = QStringLiteral("Замеры влажности");
    m_humidity.kind = 2;
}

bool TabletDevice_DS1922::setModel(quint8 configuration)
{
    m_model = Ds1922Model::find(configuration);
    if (!m_model)
        return false;
    m_nextChannelMode = m_model->hasHumidity ? 0 : 1;
    m_nextTemperatureThresholds = {m_model->temperature8Bit.rawMin, m_model->temperature8Bit.rawMax};
    m_nextHumidityThresholds = {Ds1922Model::humidity8Bit().rawMin, Ds1922Model::humidity8Bit().rawMax};
    return true;
}

bool TabletDevice_DS1922::readIdentity()
{
    if (!session)
        return false;
    if (m_model) {
        if (m_passwords.readSource() == Source::Unset)
            m_passwords.setReadSource(Source::Blank);
        return true;
    }
    // A protected logger refuses the blank password: then try the one the user entered.
    for (Source source : {Source::Blank, Source::Settings}) {
        m_passwords.setReadSource(source);
        QByteArray pages;
        if (selectRetry() && readBlock(registerAddress, registerSize, &pages)
            && setModel(quint8(pages.at(configurationOffset))))
            return true;
    }
    m_passwords.setReadSource(Source::Unset);
    return false;
}

QString TabletDevice_DS1922::familyName() const
{
    return m_model ? QStringLiteral("KV-2 (%1)").arg(m_model->chipFamily) : QString();
}

QString TabletDevice_DS1922::modelName() const
{
    return m_model ? QStringLiteral("%1 (%2)").arg(m_model->seriesModel, m_model->chipModel) : QString();
}

// ---- Reading ----

void TabletDevice_DS1922::clearData()
{
    m_image.clear();
    for (Channel* channel : {&m_temperature, &m_humidity}) {
        channel->values.clear();
        computeStatistics(*channel);
    }
    m_readContinues = false;
}

bool TabletDevice_DS1922::readNext(bool* finished, int* percent)
{
    return m_reader.readNext(m_image, m_passwords.readAccess(), finished, percent);
}

bool TabletDevice_DS1922::isMemoryComplete() const
{
    return m_image.size() > imageSize - 1;
}

bool TabletDevice_DS1922::readBlock(int address, int length, QByteArray* data)
{
    return m_reader.readBlock(address, length, m_passwords.readAccess(), data);
}

void TabletDevice_DS1922::keepRead(int address, const QByteArray& bytes)
{
    // Only an image that already reaches this far takes the bytes: the rest of it stays as read.
    if (m_image.size() >= address + bytes.size())
        m_image.replace(address, bytes.size(), bytes);
}

bool TabletDevice_DS1922::readRegisters()
{
    QByteArray comment;
    QByteArray pages;
    if (!selectRetry() || !readBlock(commentAddress, commentSize, &comment)
        || !readBlock(registerAddress, registerSize, &pages))
        return false;
    keepRead(commentAddress, comment);
    keepRead(registerAddress, pages);
    m_readStartTime = QDateTime::currentDateTime();
    m_commentText = LoggerComment::decode(comment);
    decodeRegisters(pages);
    return true;
}

bool TabletDevice_DS1922::refreshRegisterPages()
{
    QByteArray pages;
    if (!readBlock(registerAddress, registerSize, &pages))
        return false;
    keepRead(registerAddress, pages);
    decodeRegisters(pages);
    return true;
}

// ---- Decoding ----

void TabletDevice_DS1922::decode()
{
    if (m_image.size() < calibrationAddress)
        return;
    m_commentText = LoggerComment::decode(m_image.mid(commentAddress, commentSize));
    decodeRegisters(m_image.mid(registerAddress, registerSize));
    decodeLog();
}

void TabletDevice_DS1922::decodeRegisters(const QByteArray& pages)
{
    m_registerPages = pages;
    const auto at = [&](int offset) { return quint8(pages.at(offset)); };
    m_clockReading = decodeClock(pages, clockOffset);
    m_clockTime = LoggerTime::fromClock(m_clockReading);
    m_clockControl = at(clockControlOffset);
    m_missionControl = at(missionControlOffset);
    if (!m_model || !m_model->hasHumidity)
        m_missionControl &= ~(logHumidityBit | humidity16Bit);
    const int rate = littleEndian(pages, rateOffset, 2);
    m_interval = (m_clockControl & secondsBit) ? rate : rate * 60;
    m_currentTemperatureThresholds = {at(temperatureThresholdOffset), at(temperatureThresholdOffset + 1)};
    m_currentHumidityThresholds = {at(humidityThresholdOffset), at(humidityThresholdOffset + 1)};
    m_latestTemperature = littleEndian(pages, latestTemperatureOffset, 2);
    m_latestHumidity = littleEndian(pages, latestHumidityOffset, 2);
    m_alarmStatus = at(alarmStatusOffset);
    m_generalStatus = at(generalStatusOffset);
    if (!(m_missionControl & startOnAlarmBit))
        m_generalStatus &= ~waitingForAlarmBit;
    m_delay = littleEndian(pages, startDelayOffset, 3) * 60;
    m_missionStamp = LoggerTime::fromClock(decodeClock(pages, missionStampOffset));
    m_missionSamples = littleEndian(pages, missionCounterOffset, 3);
    m_deviceSamples = littleEndian(pages, deviceCounterOffset, 3);
    m_passwordControl = at(passwordControlOffset);

    // Times of the oldest and newest samples the log keeps.
    const int capacity = logCapacity();
    m_firstLogTime = m_lastLogTime = QDateTime();
    if (isRollover() && m_missionSamples > capacity) {
        m_lastLogTime = m_missionStamp.addSecs(qint64(m_missionSamples - 1) * m_interval);
        m_firstLogTime = m_lastLogTime.addSecs(-qint64(capacity - 1) * m_interval);
    } else if (const int kept = std::min(m_missionSamples, capacity); kept > 0) {
        m_firstLogTime = m_missionStamp;
        m_lastLogTime = m_firstLogTime.addSecs(qint64(kept - 1) * m_interval);
    }
}

void TabletDevice_DS1922::decodeLog()
{
    m_temperature.values.clear();
    m_humidity.values.clear();
    m_calibrationDamaged = false;
    if (!m_model || !isMemoryComplete())
        return;

    const Range& temperatureRange = this->temperatureRange();
    m_temperature.lowThreshold
        = convert(temperatureRange, m_currentTemperatureThresholds.low << temperatureRange.thresholdShift);
    m_temperature.highThreshold
        = convert(temperatureRange, m_currentTemperatureThresholds.high << temperatureRange.thresholdShift);
    if (m_model->hasHumidity) {
        const Range& humidityRange = this->humidityRange();
        m_humidity.lowThreshold
            = convert(humidityRange, m_currentHumidityThresholds.low << humidityRange.thresholdShift);
        m_humidity.highThreshold
            = convert(humidityRange, m_currentHumidityThresholds.high << humidityRange.thresholdShift);
    }

    if (!(m_generalStatus & memoryClearedBit) && m_missionSamples > 0) {
        const int capacity = logCapacity();
        const int count = std::min(m_missionSamples, capacity);
        const int oldest = (isRollover() && m_missionSamples > capacity) ? m_missionSamples % capacity : 0;
        const bool wideTemperature = m_missionControl & temperature16Bit;
        int humidityBase = logAddress;
        if (logsTemperature()) {
            m_temperature.values = readSamples(logAddress, wideTemperature, count, oldest, capacity, temperatureRange);
            humidityBase += capacity * (wideTemperature ? 2 : 1);
        }
        if (logsHumidity())
            m_humidity.values = readSamples(humidityBase, m_missionControl & humidity16Bit, count, oldest, capacity,
                                            this->humidityRange());

        const Ds1922Calibration calibration(*m_model, m_image.mid(calibrationAddress, calibrationSize));
        m_calibrationDamaged = !calibration.correct(m_temperature.values, m_humidity.values);
        Ds1922Calibration::compensateHumidities(m_humidity.values, m_temperature.values);
    }
    computeStatistics(m_temperature);
    computeStatistics(m_humidity);
}

QVector<double> TabletDevice_DS1922::readSamples(int base, bool sixteenBit, int count, int oldest, int capacity,
                                                 const Range& range) const
{
    // 16-bit samples are stored most significant byte first.
    QVector<double> values;
    values.reserve(count);
    const int size = sixteenBit ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        const int address = base + ((oldest + i) % capacity) * size;
        if (address + size > logAddress + logSize)
            break;
        const int code = sixteenBit ? (quint8(m_image.at(address)) << 8) | quint8(m_image.at(address + 1))
                                    : quint8(m_image.at(address));
        values.append(convert(range, code));
    }
    return values;
}

// ---- Current mission ----

bool TabletDevice_DS1922::isMissionRunning() const
{
    return m_generalStatus & missionInProgressBit;
}

QString TabletDevice_DS1922::missionStateText() const
{
    if (!isMissionRunning())
        return QStringLiteral("Миссия остановлена");
    if (m_missionStamp.isValid())
        return QStringLiteral("Идёт выпонение миссии");
    return m_delay > 0 ? QStringLiteral("Ожидание задержки") : QStringLiteral("Ожидание достижения порога");
}

QDateTime TabletDevice_DS1922::missionStartTime() const
{
    if (m_missionStamp.isValid())
        return m_missionStamp;
    return isMissionRunning() && m_delay > 0 ? ClockReading::firstSampleDue(m_clockReading, m_delay) : QDateTime();
}

QDateTime TabletDevice_DS1922::missionEndTime() const
{
    if (isMissionRunning())
        return QDateTime();
    const QDateTime start = missionStartTime();
    return m_missionSamples > 0 ? start.addSecs(qint64(m_missionSamples - 1) * m_interval) : start;
}

bool TabletDevice_DS1922::logsTemperature() const
{
    return m_missionControl & logTemperatureBit;
}

bool TabletDevice_DS1922::logsHumidity() const
{
    return m_missionControl & logHumidityBit;
}

const TabletDevice::Range& TabletDevice_DS1922::temperatureRange() const
{
    if (!m_model)
        return TabletDevice::temperatureRange();
    return (m_missionControl & temperature16Bit) ? m_model->temperature16Bit : m_model->temperature8Bit;
}

const TabletDevice::Range& TabletDevice_DS1922::newTemperatureRange() const
{
    if (!m_model)
        return TabletDevice::newTemperatureRange();
    return m_nextTemperature16Bit ? m_model->temperature16Bit : m_model->temperature8Bit;
}

const TabletDevice::Range& TabletDevice_DS1922::humidityRange() const
{
    if (!m_model || !m_model->hasHumidity)
        return TabletDevice::humidityRange();
    return (m_missionControl & humidity16Bit) ? Ds1922Model::humidity16Bit() : Ds1922Model::humidity8Bit();
}

const TabletDevice::Range& TabletDevice_DS1922::newHumidityRange() const
{
    if (!m_model || !m_model->hasHumidity)
        return TabletDevice::newHumidityRange();
    return m_nextHumidity16Bit ? Ds1922Model::humidity16Bit() : Ds1922Model::humidity8Bit();
}

double TabletDevice_DS1922::currentTemperature() const
{
    return m_model ? convert(m_model->temperature16Bit, m_latestTemperature) : 0.0;
}

double TabletDevice_DS1922::currentHumidity() const
{
    return m_model && m_model->hasHumidity ? convert(Ds1922Model::humidity16Bit(), m_latestHumidity) : 0.0;
}

bool TabletDevice_DS1922::temperatureHighAlarm() const
{
    return m_alarmStatus & temperatureHighFlag;
}
bool TabletDevice_DS1922::temperatureLowAlarm() const
{
    return m_alarmStatus & temperatureLowFlag;
}
bool TabletDevice_DS1922::humidityHighAlarm() const
{
    return m_alarmStatus & humidityHighFlag;
}
bool TabletDevice_DS1922::humidityLowAlarm() const
{
    return m_alarmStatus & humidityLowFlag;
}

int TabletDevice_DS1922::currentMode() const
{
    if (logsHumidity())
        return logsTemperature() ? 0 : 2;
    return 1;
}

int TabletDevice_DS1922::capacity(int mode, bool temperature16Bit, bool humidity16Bit)
{
    if (mode == 1)
        return temperature16Bit ? 4096 : 8192;
    if (mode == 2)
        return humidity16Bit ? 4096 : 8192;
    // Both channels share the log in whole blocks of 256 samples.
    const int bytesPerSample = (temperature16Bit ? 2 : 1) + (humidity16Bit ? 2 : 1);
    return logSize / bytesPerSample / 256 * 256;
}

int TabletDevice_DS1922::logCapacity() const
{
    return capacity(currentMode(), m_missionControl & temperature16Bit, m_missionControl & humidity16Bit);
}

int TabletDevice_DS1922::newLogCapacity() const
{
    return capacity(m_nextChannelMode, m_nextTemperature16Bit, m_nextHumidity16Bit);
}

bool TabletDevice_DS1922::isLogOverflowed() const
{
    return m_missionSamples > logCapacity();
}

bool TabletDevice_DS1922::isRollover() const
{
    return m_missionControl & rolloverBit;
}

bool TabletDevice_DS1922::isClockStopped() const
{
    return !(m_clockControl & oscillatorBit);
}

int TabletDevice_DS1922::channelCount() const
{
    return logsHumidity() && logsTemperature() ? 2 : 1;
}

const TabletDevice::Channel* TabletDevice_DS1922::channel(int index) const
{
    if (index == 0)
        return logsHumidity() && !logsTemperature() ? &m_humidity : &m_temperature;
    if (index == 1 && channelCount() == 2)
        return &m_humidity;
    return nullptr;
}

int TabletDevice_DS1922::maxCommentLength() const
{
    return LoggerComment::maxLength;
}

bool TabletDevice_DS1922::isPasswordEnabled() const
{
    return m_passwordControl == passwordsEnabled;
}

// ---- Name lists ----

const QStringList& TabletDevice_DS1922::samplingModeNames() const
{
    return MissionValidation::samplingModeNames();
}

const QStringList& TabletDevice_DS1922::temperatureResolutionNames() const
{
    return LoggerTemperatureRanges::resolutionNames();
}

const QStringList& TabletDevice_DS1922::humidityResolutionNames() const
{
    static const QStringList names
        = {QStringLiteral("Обычная точность [%1 %]").arg(Ds1922Model::humidity8Bit().step),
           QStringLiteral("Повышенная точность [%1 %]").arg(Ds1922Model::humidity16Bit().step)};
    return m_model && m_model->hasHumidity ? names : TabletDevice::humidityResolutionNames();
}

const QStringList& TabletDevice_DS1922::channelModeNames() const
{
    static const QStringList names = {QStringLiteral("Температура и влажность"), QStringLiteral("Только температура"),
                                      QStringLiteral("Только влажность")};
    return m_model && m_model->hasHumidity ? names : TabletDevice::channelModeNames();
}

// ---- Settings of the next mission ----

bool TabletDevice_DS1922::setClockSetTime(const QDateTime& time)
{
    m_nextClockSetTime = time;
    return true;
}

void TabletDevice_DS1922::setNewSecondsSampling(int mode)
{
    const bool seconds = mode != 0;
    if (seconds != m_nextSecondsSampling)
        m_nextInterval = MissionValidation::intervalInMode(m_nextInterval, seconds, intervalLimits);
    m_nextSecondsSampling = seconds;
}

void TabletDevice_DS1922::setNewChannelMode(int index)
{
    if (index >= 0 && index < channelModeNames().size())
        m_nextChannelMode = index;
}

QString TabletDevice_DS1922::setNewTemperatureThresholds(const Thresholds& thresholds)
{
    return MissionValidation::checkThresholds(newTemperatureRange(), thresholds,
                                              MissionValidation::temperatureMessages(), &m_nextTemperatureThresholds);
}

QString TabletDevice_DS1922::setNewHumidityThresholds(const Thresholds& thresholds)
{
    static const MissionValidation::ThresholdMessages messages = {
        QStringLiteral("Нижний порог влажности за пределами измерения"),
        QStringLiteral("Верхний порог влажности за пределами измерения"),
        QStringLiteral("Нижний порог влажности должен быть меньше верхнего порога"),
    };
    return MissionValidation::checkThresholds(Ds1922Model::humidity8Bit(), thresholds, messages,
                                              &m_nextHumidityThresholds);
}

int TabletDevice_DS1922::maxSampleInterval() const
{
    return m_nextSecondsSampling ? intervalLimits.secondsMaximum : intervalLimits.minutesMaximum;
}

QString TabletDevice_DS1922::setNewSampleInterval(int seconds)
{
    return MissionValidation::checkSampleInterval(seconds, m_nextSecondsSampling, intervalLimits, &m_nextInterval);
}

int TabletDevice_DS1922::maxStartDelay() const
{
    return maxDelay;
}

QString TabletDevice_DS1922::setNewStartDelay(int seconds)
{
    // The logger counts whole minutes: one more than asked, so the wait is never shorter.
    const int minutes = seconds / 60;
    if (seconds < 0)
        m_nextStartDelay = 60;
    else if (minutes <= maxDelayMinutes)
        m_nextStartDelay = (minutes + 1) * 60;
    else
        m_nextStartDelay = longestStoredDelay;
    if (seconds < 0 || seconds > maxDelay)
        return QStringLiteral("Задержка запуска миссии должна быть в промежутке [0..%1] минут").arg(maxDelayMinutes);
    return QString();
}

bool TabletDevice_DS1922::setNewRollover(bool rollover)
{
    m_nextRollover = rollover;
    return true;
}

QDateTime TabletDevice_DS1922::newMissionStartTime() const
{
    const QDateTime base = m_nextClockSetTime.isValid() ? m_nextClockSetTime : QDateTime::currentDateTime();
    return base.addSecs(m_nextStartDelay);
}

QDateTime TabletDevice_DS1922::newMissionEndTime() const
{
    return newMissionStartTime().addSecs(qint64(newLogCapacity()) * m_nextInterval);
}

// ---- Passwords ----

void TabletDevice_DS1922::setPasswords(const QString& readPassword, const QString& fullPassword)
{
    m_passwords.setNext(readPassword, fullPassword);
}

bool TabletDevice_DS1922::attachSettingsPasswords()
{
    m_passwords.setFullSource(Source::Settings);
    return true;
}

// ---- Writing ----

bool TabletDevice_DS1922::writeMemory(int address, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return true;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (writeAttempt(address, bytes))
            return true;
        waitMs(retryPauseMs);
    }
    return false;
}

bool TabletDevice_DS1922::writeAttempt(int address, const QByteArray& bytes)
{
    const quint8 low = quint8(address & 0xFF);
    const quint8 high = quint8(address >> 8);

    // Write the scratchpad.
    QByteArray header;
    header.append(char(writeScratchpadCommand)).append(char(low)).append(char(high));
    if (!reselect() || !writeBlock(header + bytes))
        return false;

    // Read it back: the target address, the end/status byte and the data must be as sent.
    QByteArray readBack;
    if (!reselect() || !touchBlock(char(readScratchpadCommand) + QByteArray(3 + bytes.size(), char(0xFF)), readBack)
        || quint8(readBack.at(1)) != low || quint8(readBack.at(2)) != high || readBack.mid(4) != bytes)
        return false;
    const char endStatus = readBack.at(3);

    // Copy with the full-access password; a copy that took place answers with alternating bits,
    // a refused one (wrong password, protected page) with ones.
    QByteArray copy;
    copy.append(char(copyScratchpadCommand)).append(char(low)).append(char(high)).append(endStatus);
    QByteArray answer;
    if (!reselect() || !touchBlock(copy + m_passwords.fullAccess() + char(0xFF), answer))
        return false;
    return quint8(answer.back()) == 0xAA || quint8(answer.back()) == 0x55;
}

bool TabletDevice_DS1922::writeRegisterTail(int address)
{
    // The chip copies the scratchpad only when it was written up to the end of its page
    // [DS2422 p.27]: the bytes after the changed ones go back as they were read.
    const int offset = address - registerAddress;
    const int pageEnd = (offset / pageSize + 1) * pageSize;
    return writeMemory(address, m_registerPages.mid(offset, pageEnd - offset));
}

bool TabletDevice_DS1922::sendPasswordCommand(quint8 command)
{
    return reselect() && writeBlock(char(command) + m_passwords.fullAccess() + char(0xFF));
}

bool TabletDevice_DS1922::stopRunningMission()
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (sendPasswordCommand(stopMissionCommand) && refreshRegisterPages() && !isMissionRunning())
            return true;
        waitMs(retryPauseMs);
    }
    return false;
}

bool TabletDevice_DS1922::stopMission()
{
    if (!isMissionRunning())
        return true;
    return selectRetry() && stopRunningMission();
}

bool TabletDevice_DS1922::setClockStopped(bool stop)
{
    if (isClockStopped() == stop)
        return true;
    if (!selectRetry() || !refreshRegisterPages())
        return false;
    if (stop && isMissionRunning() && !stopRunningMission())
        return false;
    const quint8 control = quint8(m_registerPages.at(clockControlOffset));
    m_registerPages[clockControlOffset] = char(stop ? control & ~oscillatorBit : control | oscillatorBit);
    return writeRegisterTail(registerAddress + clockControlOffset) && refreshRegisterPages()
        && isClockStopped() == stop;
}

QByteArray TabletDevice_DS1922::missionRegisterPage() const
{
    QByteArray page = m_registerPages.left(pageSize);
    const QDateTime clock
        = ClockReading::at(m_nextClockSetTime.isValid() ? m_nextClockSetTime : QDateTime::currentDateTime());
    page.replace(clockOffset, 6, encodeClock(clock));
    page.replace(rateOffset, 2, littleEndianBytes(m_nextSecondsSampling ? m_nextInterval : m_nextInterval / 60, 2));

    quint8 control = quint8(page.at(missionControlOffset));
    control &= ~(startOnAlarmBit | rolloverBit | temperature16Bit | humidity16Bit | logTemperatureBit | logHumidityBit);
    control |= m_nextRollover ? rolloverBit : 0;
    control |= m_nextTemperature16Bit ? temperature16Bit : 0;
    control |= m_nextHumidity16Bit ? humidity16Bit : 0;
    if (newLogsTemperature()) {
        control |= logTemperatureBit;
        page[temperatureThresholdOffset] = char(m_nextTemperatureThresholds.low);
        page[temperatureThresholdOffset + 1] = char(m_nextTemperatureThresholds.high);
        page[temperatureEnableOffset] = char(bothAlarmsEnabled);
    }
    if (newLogsHumidity()) {
        control |= logHumidityBit;
        page[humidityThresholdOffset] = char(m_nextHumidityThresholds.low);
        page[humidityThresholdOffset + 1] = char(m_nextHumidityThresholds.high);
        page[humidityEnableOffset] = char(bothAlarmsEnabled);
    }
    page[missionControlOffset] = char(control);
    page[clockControlOffset] = char(oscillatorBit | (m_nextSecondsSampling ? secondsBit : 0));
    page.replace(startDelayOffset, 3, littleEndianBytes(m_nextStartDelay / 60, 3));
    return page;
}

bool TabletDevice_DS1922::startMission()
{
    if (!m_model || !selectRetry() || !refreshRegisterPages())
        return false;
    if (isMissionRunning() && !stopRunningMission())
        return false;
    if (isClockStopped()) {
        m_registerPages[clockControlOffset] = char(quint8(m_registerPages.at(clockControlOffset)) | oscillatorBit);
        if (!writeRegisterTail(registerAddress + clockControlOffset))
            return false;
    }
    if (!(m_generalStatus & memoryClearedBit)) {
        if (!sendPasswordCommand(clearMemoryCommand))
            return false;
        waitMs(clearMemoryMs);
    }

    // Register page 1 in one write: clock, interval, thresholds, alarm enables, controls, delay.
    if (!writeMemory(registerAddress, missionRegisterPage()))
        return false;

    // Password control and both passwords go in one write, with the unused rest of the page.
    QByteArray passwordPage(1, char(m_passwords.nextProtects() ? passwordsEnabled : 0x00));
    passwordPage += m_passwords.nextRead() + m_passwords.nextFull() + QByteArray(registerSize - passwordsEnd, char(0));
    if (!writeMemory(registerAddress + passwordControlOffset, passwordPage))
        return false;
    // Overwrite the scratchpad so the passwords cannot be read back from it.
    QByteArray filler;
    for (int i = 0; i < pageSize; ++i)
        filler.append(char(i));
    if (!reselect() || !writeBlock(char(writeScratchpadCommand) + QByteArray(2, char(0)) + filler))
        return false;

    m_passwords.setReadSource(Source::NextMission);
    m_passwords.setFullSource(Source::NextMission);
    const bool started = sendPasswordCommand(startMissionCommand) && refreshRegisterPages() && isMissionRunning()
        && !(m_generalStatus & memoryClearedBit);
    if (started)
        decode();
    m_passwords.settleAfterStart();
    return started;
}

QString TabletDevice_DS1922::writeComment(const QString& text)
{
    // An empty text is written as the terminator alone, so the old comment is really gone.
    QByteArray bytes = text.isEmpty() ? QByteArray(1, '\0') : LoggerComment::encode(text);
    if (bytes.size() > commentSize)
        return LoggerComment::tooLongMessage();
    const QString decoded = LoggerComment::decode(bytes);
    if (decoded == m_commentText)
        return QString();
    bytes.append(QByteArray(commentSize - bytes.size(), char(0)));
    if (!selectRetry() || !writeMemory(commentAddress, bytes))
        return isPasswordEnabled() ? QStringLiteral("Ошибка: Возможно защищено паролем")
                                   : QStringLiteral("Ошибка записи комментария");
    m_commentText = decoded;
    if (isMemoryComplete())
        m_image.replace(commentAddress, bytes.size(), bytes);
    return QString();
}
