#include "loggers/TabletDevice_DS1922.h"

#include "loggers/BcdClock.h"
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
    return localDateTime(2000 + fromBcd(at(5)), fromBcd(at(4) & 0x3F), fromBcd(at(3)), decodeHours(at(2)),
                         fromBcd(at(1)), fromBcd(at(0)));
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
    : TabletDevice(rom, session), reader(*this, readMemoryCommand, imageSize, readContinues, readStartTime)
{
    setUpChannels();
    readIdentity();
}

TabletDevice_DS1922::TabletDevice_DS1922(const RomCode& rom, const QByteArray& memoryImage)
    : TabletDevice(rom, nullptr), reader(*this, readMemoryCommand, imageSize, readContinues, readStartTime)
{
    setUpChannels();
    if (memoryImage.size() < imageSize)
        return;
    image = memoryImage.left(imageSize);
    if (setModel(quint8(image.at(registerAddress + configurationOffset))))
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
    temperature.name = QStringLiteral("Температурные замеры");
    temperature.kind = 1;
    temperature.hasThresholds = true;
    humidity.name = QStringLiteral("Замеры влажности");
    humidity.kind = 2;
}

bool TabletDevice_DS1922::setModel(quint8 configuration)
{
    model = Ds1922Model::find(configuration);
    if (!model)
        return false;
    nextChannelMode = model->hasHumidity ? 0 : 1;
    nextTemperatureThresholds = {model->temperature8Bit.rawMin, model->temperature8Bit.rawMax};
    nextHumidityThresholds = {Ds1922Model::humidity8Bit().rawMin, Ds1922Model::humidity8Bit().rawMax};
    return true;
}

bool TabletDevice_DS1922::readIdentity()
{
    if (!session)
        return false;
    if (model) {
        if (passwords.readSource() == Source::Unset)
            passwords.setReadSource(Source::Blank);
        return true;
    }
    // A protected logger refuses the blank password: then try the one the user entered.
    for (Source source : {Source::Blank, Source::Settings}) {
        passwords.setReadSource(source);
        QByteArray pages;
        if (selectRetry() && readBlock(registerAddress, registerSize, &pages)
            && setModel(quint8(pages.at(configurationOffset))))
            return true;
    }
    passwords.setReadSource(Source::Unset);
    return false;
}

QString TabletDevice_DS1922::familyName() const
{
    return model ? QStringLiteral("KV-2 (%1)").arg(model->chipFamily) : QString();
}

QString TabletDevice_DS1922::modelName() const
{
    return model ? QStringLiteral("%1 (%2)").arg(model->seriesModel, model->chipModel) : QString();
}

// ---- Reading ----

void TabletDevice_DS1922::clearData()
{
    image.clear();
    for (Channel* channel : {&temperature, &humidity}) {
        channel->values.clear();
        computeStatistics(*channel);
    }
    readContinues = false;
}

bool TabletDevice_DS1922::readNext(bool* finished, int* percent)
{
    return reader.readNext(image, passwords.readAccess(), finished, percent);
}

bool TabletDevice_DS1922::isMemoryComplete() const
{
    return image.size() > imageSize - 1;
}

bool TabletDevice_DS1922::readBlock(int address, int length, QByteArray* data)
{
    return reader.readBlock(address, length, passwords.readAccess(), data);
}

void TabletDevice_DS1922::keepRead(int address, const QByteArray& bytes)
{
    // Only an image that already reaches this far takes the bytes: the rest of it stays as read.
    if (image.size() >= address + bytes.size())
        image.replace(address, bytes.size(), bytes);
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
    readStartTime = QDateTime::currentDateTime();
    commentText = LoggerComment::decode(comment);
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
    if (image.size() < calibrationAddress)
        return;
    commentText = LoggerComment::decode(image.mid(commentAddress, commentSize));
    decodeRegisters(image.mid(registerAddress, registerSize));
    decodeLog();
}

void TabletDevice_DS1922::decodeRegisters(const QByteArray& pages)
{
    registerPages = pages;
    const auto at = [&](int offset) { return quint8(pages.at(offset)); };
    clockTime = decodeClock(pages, clockOffset);
    clockControl = at(clockControlOffset);
    missionControl = at(missionControlOffset);
    if (!model || !model->hasHumidity)
        missionControl &= ~(logHumidityBit | humidity16Bit);
    const int rate = littleEndian(pages, rateOffset, 2);
    interval = (clockControl & secondsBit) ? rate : rate * 60;
    currentTemperatureThresholds = {at(temperatureThresholdOffset), at(temperatureThresholdOffset + 1)};
    currentHumidityThresholds = {at(humidityThresholdOffset), at(humidityThresholdOffset + 1)};
    latestTemperature = littleEndian(pages, latestTemperatureOffset, 2);
    latestHumidity = littleEndian(pages, latestHumidityOffset, 2);
    alarmStatus = at(alarmStatusOffset);
    generalStatus = at(generalStatusOffset);
    if (!(missionControl & startOnAlarmBit))
        generalStatus &= ~waitingForAlarmBit;
    delay = littleEndian(pages, startDelayOffset, 3) * 60;
    missionStamp = decodeClock(pages, missionStampOffset);
    missionSamples = littleEndian(pages, missionCounterOffset, 3);
    deviceSamples = littleEndian(pages, deviceCounterOffset, 3);
    passwordControl = at(passwordControlOffset);

    // Times of the oldest and newest samples the log keeps.
    const int capacity = logCapacity();
    firstLogTime = lastLogTime = QDateTime();
    if (isRollover() && missionSamples > capacity) {
        lastLogTime = missionStamp.addSecs(qint64(missionSamples - 1) * interval);
        firstLogTime = lastLogTime.addSecs(-qint64(capacity - 1) * interval);
    } else if (const int kept = std::min(missionSamples, capacity); kept > 0) {
        firstLogTime = missionStamp;
        lastLogTime = firstLogTime.addSecs(qint64(kept - 1) * interval);
    }
}

void TabletDevice_DS1922::decodeLog()
{
    temperature.values.clear();
    humidity.values.clear();
    calibrationDamaged = false;
    if (!model || !isMemoryComplete())
        return;

    const Range& temperatureRange = this->temperatureRange();
    temperature.lowThreshold = convert(temperatureRange, currentTemperatureThresholds.low << temperatureRange.thresholdShift);
    temperature.highThreshold = convert(temperatureRange, currentTemperatureThresholds.high << temperatureRange.thresholdShift);
    if (model->hasHumidity) {
        const Range& humidityRange = this->humidityRange();
        humidity.lowThreshold = convert(humidityRange, currentHumidityThresholds.low << humidityRange.thresholdShift);
        humidity.highThreshold = convert(humidityRange, currentHumidityThresholds.high << humidityRange.thresholdShift);
    }

    if (!(generalStatus & memoryClearedBit) && missionSamples > 0) {
        const int capacity = logCapacity();
        const int count = std::min(missionSamples, capacity);
        const int oldest = (isRollover() && missionSamples > capacity) ? missionSamples % capacity : 0;
        const bool wideTemperature = missionControl & temperature16Bit;
        int humidityBase = logAddress;
        if (logsTemperature()) {
            temperature.values = readSamples(logAddress, wideTemperature, count, oldest, capacity, temperatureRange);
            humidityBase += capacity * (wideTemperature ? 2 : 1);
        }
        if (logsHumidity())
            humidity.values = readSamples(humidityBase, missionControl & humidity16Bit, count, oldest, capacity,
                                          this->humidityRange());

        const Ds1922Calibration calibration(*model, image.mid(calibrationAddress, calibrationSize));
        calibrationDamaged = !calibration.correct(temperature.values, humidity.values);
        Ds1922Calibration::compensateHumidities(humidity.values, temperature.values);
    }
    computeStatistics(temperature);
    computeStatistics(humidity);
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
        const int code = sixteenBit ? (quint8(image.at(address)) << 8) | quint8(image.at(address + 1))
                                    : quint8(image.at(address));
        values.append(convert(range, code));
    }
    return values;
}

// ---- Current mission ----

bool TabletDevice_DS1922::isMissionRunning() const
{
    return generalStatus & missionInProgressBit;
}

QString TabletDevice_DS1922::missionStateText() const
{
    if (!isMissionRunning())
        return QStringLiteral("Миссия остановлена");
    if (missionStamp.isValid())
        return QStringLiteral("Идёт выпонение миссии");
    return delay > 0 ? QStringLiteral("Ожидание задержки") : QStringLiteral("Ожидание достижения порога");
}

QDateTime TabletDevice_DS1922::missionStartTime() const
{
    if (missionStamp.isValid())
        return missionStamp;
    if (isMissionRunning() && delay > 0 && clockTime.isValid()) {
        const QDateTime start = clockTime.addSecs(delay + 60);
        return QDateTime(start.date(), QTime(start.time().hour(), start.time().minute()), start.timeSpec());
    }
    return QDateTime();
}

QDateTime TabletDevice_DS1922::missionEndTime() const
{
    if (isMissionRunning())
        return QDateTime();
    const QDateTime start = missionStartTime();
    return missionSamples > 0 ? start.addSecs(qint64(missionSamples - 1) * interval) : start;
}

bool TabletDevice_DS1922::logsTemperature() const
{
    return missionControl & logTemperatureBit;
}

bool TabletDevice_DS1922::logsHumidity() const
{
    return missionControl & logHumidityBit;
}

const TabletDevice::Range& TabletDevice_DS1922::temperatureRange() const
{
    if (!model)
        return TabletDevice::temperatureRange();
    return (missionControl & temperature16Bit) ? model->temperature16Bit : model->temperature8Bit;
}

const TabletDevice::Range& TabletDevice_DS1922::newTemperatureRange() const
{
    if (!model)
        return TabletDevice::newTemperatureRange();
    return nextTemperature16Bit ? model->temperature16Bit : model->temperature8Bit;
}

const TabletDevice::Range& TabletDevice_DS1922::humidityRange() const
{
    if (!model || !model->hasHumidity)
        return TabletDevice::humidityRange();
    return (missionControl & humidity16Bit) ? Ds1922Model::humidity16Bit() : Ds1922Model::humidity8Bit();
}

const TabletDevice::Range& TabletDevice_DS1922::newHumidityRange() const
{
    if (!model || !model->hasHumidity)
        return TabletDevice::newHumidityRange();
    return nextHumidity16Bit ? Ds1922Model::humidity16Bit() : Ds1922Model::humidity8Bit();
}

double TabletDevice_DS1922::currentTemperature() const
{
    return model ? convert(model->temperature16Bit, latestTemperature) : 0.0;
}

double TabletDevice_DS1922::currentHumidity() const
{
    return model && model->hasHumidity ? convert(Ds1922Model::humidity16Bit(), latestHumidity) : 0.0;
}

bool TabletDevice_DS1922::temperatureHighAlarm() const { return alarmStatus & temperatureHighFlag; }
bool TabletDevice_DS1922::temperatureLowAlarm() const { return alarmStatus & temperatureLowFlag; }
bool TabletDevice_DS1922::humidityHighAlarm() const { return alarmStatus & humidityHighFlag; }
bool TabletDevice_DS1922::humidityLowAlarm() const { return alarmStatus & humidityLowFlag; }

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
    return capacity(currentMode(), missionControl & temperature16Bit, missionControl & humidity16Bit);
}

int TabletDevice_DS1922::newLogCapacity() const
{
    return capacity(nextChannelMode, nextTemperature16Bit, nextHumidity16Bit);
}

bool TabletDevice_DS1922::isLogOverflowed() const
{
    return missionSamples > logCapacity();
}

bool TabletDevice_DS1922::isRollover() const
{
    return missionControl & rolloverBit;
}

bool TabletDevice_DS1922::isClockStopped() const
{
    return !(clockControl & oscillatorBit);
}

int TabletDevice_DS1922::channelCount() const
{
    return logsHumidity() && logsTemperature() ? 2 : 1;
}

const TabletDevice::Channel* TabletDevice_DS1922::channel(int index) const
{
    if (index == 0)
        return logsHumidity() && !logsTemperature() ? &humidity : &temperature;
    if (index == 1 && channelCount() == 2)
        return &humidity;
    return nullptr;
}

int TabletDevice_DS1922::maxCommentLength() const
{
    return LoggerComment::maxLength;
}

bool TabletDevice_DS1922::isPasswordEnabled() const
{
    return passwordControl == passwordsEnabled;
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
    static const QStringList names = {QStringLiteral("Обычная точность [%1 %]").arg(Ds1922Model::humidity8Bit().step),
                                      QStringLiteral("Повышенная точность [%1 %]").arg(Ds1922Model::humidity16Bit().step)};
    return model && model->hasHumidity ? names : TabletDevice::humidityResolutionNames();
}

const QStringList& TabletDevice_DS1922::channelModeNames() const
{
    static const QStringList names = {QStringLiteral("Температура и влажность"), QStringLiteral("Только температура"),
                                      QStringLiteral("Только влажность")};
    return model && model->hasHumidity ? names : TabletDevice::channelModeNames();
}

// ---- Settings of the next mission ----

bool TabletDevice_DS1922::setClockSetTime(const QDateTime& time)
{
    nextClockSetTime = time;
    return true;
}

void TabletDevice_DS1922::setNewSecondsSampling(int mode)
{
    const bool seconds = mode != 0;
    if (seconds != nextSecondsSampling)
        nextInterval = MissionValidation::intervalInMode(nextInterval, seconds, intervalLimits);
    nextSecondsSampling = seconds;
}

void TabletDevice_DS1922::setNewChannelMode(int index)
{
    if (index >= 0 && index < channelModeNames().size())
        nextChannelMode = index;
}

QString TabletDevice_DS1922::setNewTemperatureThresholds(const Thresholds& thresholds)
{
    return MissionValidation::checkThresholds(newTemperatureRange(), thresholds, MissionValidation::temperatureMessages(),
                                              &nextTemperatureThresholds);
}

QString TabletDevice_DS1922::setNewHumidityThresholds(const Thresholds& thresholds)
{
    static const MissionValidation::ThresholdMessages messages = {
        QStringLiteral("Нижний порог влажности за пределами измерения"),
        QStringLiteral("Верхний порог влажности за пределами измерения"),
        QStringLiteral("Нижний порог влажности должен быть меньше верхнего порога"),
    };
    return MissionValidation::checkThresholds(Ds1922Model::humidity8Bit(), thresholds, messages, &nextHumidityThresholds);
}

int TabletDevice_DS1922::maxSampleInterval() const
{
    return nextSecondsSampling ? intervalLimits.secondsMaximum : intervalLimits.minutesMaximum;
}

QString TabletDevice_DS1922::setNewSampleInterval(int seconds)
{
    return MissionValidation::checkSampleInterval(seconds, nextSecondsSampling, intervalLimits, &nextInterval);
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
        nextStartDelay = 60;
    else if (minutes <= maxDelayMinutes)
        nextStartDelay = (minutes + 1) * 60;
    else
        nextStartDelay = longestStoredDelay;
    if (seconds < 0 || seconds > maxDelay)
        return QStringLiteral("Задержка запуска миссии должна быть в промежутке [0..%1] минут").arg(maxDelayMinutes);
    return QString();
}

bool TabletDevice_DS1922::setNewRollover(bool rollover)
{
    nextRollover = rollover;
    return true;
}

QDateTime TabletDevice_DS1922::newMissionStartTime() const
{
    const QDateTime base = nextClockSetTime.isValid() ? nextClockSetTime : QDateTime::currentDateTime();
    return base.addSecs(nextStartDelay);
}

QDateTime TabletDevice_DS1922::newMissionEndTime() const
{
    return newMissionStartTime().addSecs(qint64(newLogCapacity()) * nextInterval);
}

// ---- Passwords ----

void TabletDevice_DS1922::setPasswords(const QString& readPassword, const QString& fullPassword)
{
    passwords.setNext(readPassword, fullPassword);
}

bool TabletDevice_DS1922::attachSettingsPasswords()
{
    passwords.setFullSource(Source::Settings);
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
    if (!reselect() || !touchBlock(copy + passwords.fullAccess() + char(0xFF), answer))
        return false;
    return quint8(answer.back()) == 0xAA || quint8(answer.back()) == 0x55;
}

bool TabletDevice_DS1922::writeRegisterTail(int address)
{
    // The chip copies the scratchpad only when it was written up to the end of its page
    // [DS2422 p.27]: the bytes after the changed ones go back as they were read.
    const int offset = address - registerAddress;
    const int pageEnd = (offset / pageSize + 1) * pageSize;
    return writeMemory(address, registerPages.mid(offset, pageEnd - offset));
}

bool TabletDevice_DS1922::sendPasswordCommand(quint8 command)
{
    return reselect() && writeBlock(char(command) + passwords.fullAccess() + char(0xFF));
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
    const quint8 control = quint8(registerPages.at(clockControlOffset));
    registerPages[clockControlOffset] = char(stop ? control & ~oscillatorBit : control | oscillatorBit);
    return writeRegisterTail(registerAddress + clockControlOffset) && refreshRegisterPages() && isClockStopped() == stop;
}

QByteArray TabletDevice_DS1922::missionRegisterPage() const
{
    QByteArray page = registerPages.left(pageSize);
    const QDateTime clock = nextClockSetTime.isValid() ? nextClockSetTime.toLocalTime() : QDateTime::currentDateTime();
    page.replace(clockOffset, 6, encodeClock(clock));
    page.replace(rateOffset, 2, littleEndianBytes(nextSecondsSampling ? nextInterval : nextInterval / 60, 2));

    quint8 control = quint8(page.at(missionControlOffset));
    control &= ~(startOnAlarmBit | rolloverBit | temperature16Bit | humidity16Bit | logTemperatureBit | logHumidityBit);
    control |= nextRollover ? rolloverBit : 0;
    control |= nextTemperature16Bit ? temperature16Bit : 0;
    control |= nextHumidity16Bit ? humidity16Bit : 0;
    if (newLogsTemperature()) {
        control |= logTemperatureBit;
        page[temperatureThresholdOffset] = char(nextTemperatureThresholds.low);
        page[temperatureThresholdOffset + 1] = char(nextTemperatureThresholds.high);
        page[temperatureEnableOffset] = char(bothAlarmsEnabled);
    }
    if (newLogsHumidity()) {
        control |= logHumidityBit;
        page[humidityThresholdOffset] = char(nextHumidityThresholds.low);
        page[humidityThresholdOffset + 1] = char(nextHumidityThresholds.high);
        page[humidityEnableOffset] = char(bothAlarmsEnabled);
    }
    page[missionControlOffset] = char(control);
    page[clockControlOffset] = char(oscillatorBit | (nextSecondsSampling ? secondsBit : 0));
    page.replace(startDelayOffset, 3, littleEndianBytes(nextStartDelay / 60, 3));
    return page;
}

bool TabletDevice_DS1922::startMission()
{
    if (!model || !selectRetry() || !refreshRegisterPages())
        return false;
    if (isMissionRunning() && !stopRunningMission())
        return false;
    if (isClockStopped()) {
        registerPages[clockControlOffset] = char(quint8(registerPages.at(clockControlOffset)) | oscillatorBit);
        if (!writeRegisterTail(registerAddress + clockControlOffset))
            return false;
    }
    if (!(generalStatus & memoryClearedBit)) {
        if (!sendPasswordCommand(clearMemoryCommand))
            return false;
        waitMs(clearMemoryMs);
    }

    // Register page 1 in one write: clock, interval, thresholds, alarm enables, controls, delay.
    if (!writeMemory(registerAddress, missionRegisterPage()))
        return false;

    // Password control and both passwords go in one write, with the unused rest of the page.
    QByteArray passwordPage(1, char(passwords.nextProtects() ? passwordsEnabled : 0x00));
    passwordPage += passwords.nextRead() + passwords.nextFull() + QByteArray(registerSize - passwordsEnd, char(0));
    if (!writeMemory(registerAddress + passwordControlOffset, passwordPage))
        return false;
    // Overwrite the scratchpad so the passwords cannot be read back from it.
    QByteArray filler;
    for (int i = 0; i < pageSize; ++i)
        filler.append(char(i));
    if (!reselect() || !writeBlock(char(writeScratchpadCommand) + QByteArray(2, char(0)) + filler))
        return false;

    passwords.setReadSource(Source::NextMission);
    passwords.setFullSource(Source::NextMission);
    const bool started = sendPasswordCommand(startMissionCommand) && refreshRegisterPages() && isMissionRunning()
        && !(generalStatus & memoryClearedBit);
    if (started)
        decode();
    passwords.settleAfterStart();
    return started;
}

QString TabletDevice_DS1922::writeComment(const QString& text)
{
    // An empty text is written as the terminator alone, so the old comment is really gone.
    QByteArray bytes = text.isEmpty() ? QByteArray(1, '\0') : LoggerComment::encode(text);
    if (bytes.size() > commentSize)
        return LoggerComment::tooLongMessage();
    const QString decoded = LoggerComment::decode(bytes);
    if (decoded == commentText)
        return QString();
    bytes.append(QByteArray(commentSize - bytes.size(), char(0)));
    if (!selectRetry() || !writeMemory(commentAddress, bytes))
        return isPasswordEnabled() ? QStringLiteral("Ошибка: Возможно защищено паролем")
                                   : QStringLiteral("Ошибка записи комментария");
    commentText = decoded;
    if (isMemoryComplete())
        image.replace(commentAddress, bytes.size(), bytes);
    return QString();
}
