#include "loggers/TabletDevice_DS1921.h"

#include "loggers/BcdClock.h"
#include "loggers/LoggerComment.h"
#include "loggers/MissionValidation.h"
#include "onewire/TabletDeviceFactory.h"

#include <algorithm>

using namespace BcdClock;

namespace {

RegisterTabletDeviceFactory<TabletDevice_DS1921> registerDS1921(TabletDevice_DS1921::familyCode);

// Logger memory areas and registers.
constexpr int commentAddress = LoggerComment::address;
constexpr int commentSize = 32;
constexpr int registerPage = 0x0200;
constexpr int registerPageSize = 32;
constexpr int lowThresholdRegister = 0x020B;
constexpr int sampleRateRegister = 0x020D;
constexpr int controlRegister = 0x020E;
constexpr int temperatureRegister = 0x0211;
constexpr int startDelayRegister = 0x0212;
constexpr int statusRegister = 0x0214;
constexpr int missionStampRegister = 0x0215;
constexpr int missionCounterRegister = 0x021A;
constexpr int deviceCounterRegister = 0x021D;
constexpr int registersEnd = 0x0220;
constexpr int lowAlarmStamps = 0x0220;
constexpr int highAlarmStamps = 0x0250;
constexpr int alarmStampCount = 12;
constexpr int histogramAddress = 0x0800;
constexpr int histogramBinCount = 64;
constexpr int logAddress = 0x1000;
constexpr int logSize = 2048;

// Commands.
constexpr quint8 writeScratchpadCommand = 0x0F;
constexpr quint8 readScratchpadCommand = 0xAA;
constexpr quint8 copyScratchpadCommand = 0x55;
constexpr quint8 readMemoryCommand = 0xA5;
constexpr quint8 clearMemoryCommand = 0x3C;

constexpr int attempts = 8;
constexpr int retryPauseMs = 100;
constexpr int oscillatorStartMs = 1100;
constexpr int clearMemoryMs = 10;

constexpr int minInterval = 60;
constexpr int maxInterval = 15300;
constexpr int maxDelay = 3931980;

/// One chip model of the family: names and temperature encoding.
struct ModelInfo
{
    int rangeCode;
    const char* chipModel;
    const char* seriesModel;
    double celsiusPerCode;
    double celsiusAtZero;
    double min;
    double max;
    int rawMin;
    int rawMax;
};

// The range code (ROM byte 6 and the high nibble of byte 5) names the model; any other code is a G.
const ModelInfo modelH{0x4F2, "DS1921H-F5", "KV-1H", 0.125, 14.5, 15.0, 46.0, 4, 252};
const ModelInfo modelZ{0x3B2, "DS1921Z-F5", "KV-1Z", 0.125, -5.5, -5.0, 26.0, 4, 252};
const ModelInfo modelG{-1, "DS1921G-F5", "KV-1G", 0.5, -40.0, -40.0, 85.0, 0, 250};

const ModelInfo& modelFor(const RomCode& rom)
{
    const int rangeCode = rom.size() == 8 ? (rom.at(6) & 0xFF) * 16 + (rom.at(5) & 0xFF) / 16 : -1;
    for (const ModelInfo* model : {&modelH, &modelZ})
        if (model->rangeCode == rangeCode)
            return *model;
    return modelG;
}

// Half away from zero.
int roundCode(double x)
{
    return int(x >= 0 ? x + 0.5 : x - 0.5);
}

QByteArray littleEndian16(int value)
{
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
    return bytes;
}

const QString dateFormat = QStringLiteral("yyyy-MM-dd HH:mm");

} // namespace

TabletDevice_DS1921::TabletDevice_DS1921(const RomCode& rom, OneWireSession* session) : TabletDevice(rom, session)
{
    temperatures.name = QStringLiteral("Температурные замеры");
    temperatures.kind = 1;
    temperatures.hasThresholds = true;
    readIdentity();
}

TabletDevice* TabletDevice_DS1921::create(const RomCode& rom, OneWireSession* session)
{
    return new TabletDevice_DS1921(rom, session);
}

TabletDevice* TabletDevice_DS1921::create(const RomCode& rom, const QByteArray& memoryImage)
{
    if (memoryImage.size() < imageSize)
        return nullptr;
    auto* device = new TabletDevice_DS1921(rom, nullptr);
    device->image = memoryImage.left(imageSize);
    device->decode();
    if (device->modelName().isEmpty()) {
        delete device;
        return nullptr;
    }
    return device;
}

void TabletDevice_DS1921::identifyFromRom()
{
    const ModelInfo& info = modelFor(rom);
    family = QStringLiteral("KV-1 (%1)").arg(QStringLiteral("DS1921"));
    model = QStringLiteral("%1 (%2)").arg(QLatin1String(info.seriesModel), QLatin1String(info.chipModel));
    const double perCode = info.celsiusPerCode;
    const double atZero = info.celsiusAtZero;
    range = Range([perCode, atZero](int code) { return code * perCode + atZero; },
                  [perCode, atZero](double celsius) { return roundCode((celsius - atZero) / perCode); }, info.min,
                  info.max, perCode, false, info.rawMin, info.rawMax, 0);
    nextThresholds = {info.rawMin, info.rawMax};
    buildBins();
}

void TabletDevice_DS1921::buildBins()
{
    // Each bin holds four temperature codes; its bounds are those codes' temperatures.
    bins.clear();
    for (int i = 0; i < histogramBinCount; ++i)
        bins.append({range.toValue(4 * i), range.toValue(4 * i + 3)});
}

// ---- Reading ----

bool TabletDevice_DS1921::isDevice() const
{
    return true;
}

bool TabletDevice_DS1921::readIdentity()
{
    // The ROM alone names the model, so there is nothing to read from the logger.
    if (model.isEmpty())
        identifyFromRom();
    return session != nullptr;
}

void TabletDevice_DS1921::clearData()
{
    image.clear();
    temperatures.values.clear();
    computeStatistics(temperatures);
    histogramCounts.clear();
    bins.clear();
    lowPeriods.clear();
    highPeriods.clear();
    alarmTable.clear();
    readContinues = false;
}

bool TabletDevice_DS1921::readNext(bool* finished, int* percent)
{
    return reader().readNext(image, QByteArray(), finished, percent);
}

PagedMemoryReader TabletDevice_DS1921::reader()
{
    return PagedMemoryReader(*this, readMemoryCommand, imageSize, readContinues, readStartTime);
}

bool TabletDevice_DS1921::readBlock(int address, int length, QByteArray* bytes)
{
    return reader().readBlock(address, length, QByteArray(), bytes);
}

bool TabletDevice_DS1921::sendBytes(const QByteArray& bytes)
{
    return writeBlock(bytes);
}

bool TabletDevice_DS1921::readRegisters()
{
    if (!selectRetry())
        return false;
    if (image.size() < imageSize)
        image.append(QByteArray(imageSize - image.size(), '\0'));
    QByteArray bytes;
    if (!readBlock(commentAddress, commentSize, &bytes))
        return false;
    image.replace(commentAddress, commentSize, bytes);
    if (!readBlock(registerPage, registerPageSize, &bytes))
        return false;
    image.replace(registerPage, registerPageSize, bytes);
    readStartTime = QDateTime::currentDateTime();
    decodeRegisters();
    return true;
}

// ---- Decoding ----

void TabletDevice_DS1921::decode()
{
    decodeRegisters();
    decodeLog();
}

void TabletDevice_DS1921::decodeRegisters()
{
    if (image.size() < registersEnd)
        return;
    auto byte = [this](int address) { return quint8(image.at(address)); };
    auto counter = [&byte](int address) { return byte(address) | (byte(address + 1) << 8) | (byte(address + 2) << 16); };

    clock = localDateTime(2000 + fromBcd(byte(0x206)), fromBcd(byte(0x205) & 0x3F), fromBcd(byte(0x204)),
                          decodeHours(byte(0x202)), fromBcd(byte(0x201)), fromBcd(byte(0x200)));
    const int stamp = missionStampRegister;
    missionStamp = localDateTime(2000 + fromBcd(byte(stamp + 4)), fromBcd(byte(stamp + 3) & 0x3F),
                                 fromBcd(byte(stamp + 2)), decodeHours(byte(stamp + 1)), fromBcd(byte(stamp)), 0);
    thresholds = {byte(lowThresholdRegister), byte(lowThresholdRegister + 1)};
    interval = byte(sampleRateRegister) * 60;

    const quint8 controlValue = byte(controlRegister);
    control.oscillatorEnabled = !(controlValue & 0x80);
    control.memoryClearEnable = controlValue & 0x40;
    control.missionDisabled = controlValue & 0x10;
    control.rollover = controlValue & 0x08;
    control.lowAlarmSearch = controlValue & 0x04;
    control.highAlarmSearch = controlValue & 0x02;
    control.timerAlarmSearch = controlValue & 0x01;

    const quint8 statusValue = byte(statusRegister);
    status.converterBusy = !(statusValue & 0x80);
    status.memoryCleared = statusValue & 0x40;
    status.missionInProgress = statusValue & 0x20;
    status.sampleInProgress = statusValue & 0x10;
    status.lowAlarm = statusValue & 0x04;
    status.highAlarm = statusValue & 0x02;
    status.timerAlarm = statusValue & 0x01;

    latestTemperature = range.toValue(byte(temperatureRegister));
    if (range.clamp)
        latestTemperature = std::clamp(latestTemperature, range.min, range.max);
    delay = (byte(startDelayRegister) | (byte(startDelayRegister + 1) << 8)) * 60;
    missionSamples = counter(missionCounterRegister);
    deviceSamples = counter(deviceCounterRegister);
    overflowed = missionSamples > logSize;
    commentText = LoggerComment::decode(image.mid(commentAddress, commentSize));

    if (!status.missionInProgress)
        stateText = QStringLiteral("Миссия остановлена");
    else if (delay >= 1)
        stateText = QStringLiteral("Ожидание задержки запуска измерений");
    else
        stateText = QStringLiteral("Идёт выпонение миссии");

    if (control.rollover && overflowed) {
        lastTime = missionStamp.addSecs(qint64(missionSamples - 1) * interval);
        firstTime = lastTime.addSecs(-qint64(logSize - 1) * interval);
    } else {
        const int kept = std::min(missionSamples, logSize);
        firstTime = kept > 0 ? missionStamp : QDateTime();
        lastTime = kept > 0 ? firstTime.addSecs(qint64(kept - 1) * interval) : QDateTime();
    }
}

void TabletDevice_DS1921::decodeLog()
{
    if (image.size() < imageSize)
        return;
    temperatures.values.clear();
    histogramCounts.clear();
    lowPeriods.clear();
    highPeriods.clear();
    alarmTable.clear();
    if (bins.isEmpty())
        buildBins();

    if (status.memoryCleared || missionSamples == 0) {
        histogramCounts.fill(0.0, histogramBinCount);
        computeStatistics(temperatures);
        return;
    }

    auto toCelsius = [this](int code) {
        const double value = range.toValue(code);
        return range.clamp ? std::clamp(value, range.min, range.max) : value;
    };
    temperatures.lowThreshold = toCelsius(thresholds.low << range.thresholdShift);
    temperatures.highThreshold = toCelsius(thresholds.high << range.thresholdShift);

    // With rollover the oldest kept sample sits where the next one would go.
    const int count = overflowed ? logSize : missionSamples;
    const int oldest = control.rollover && overflowed ? missionSamples % logSize : 0;
    temperatures.values.reserve(count);
    for (int i = 0; i < count; ++i)
        temperatures.values.append(toCelsius(quint8(image.at(logAddress + (oldest + i) % logSize))));
    computeStatistics(temperatures);

    for (int bin = 0; bin < histogramBinCount; ++bin) {
        const int address = histogramAddress + 2 * bin;
        histogramCounts.append(quint8(image.at(address)) | (quint8(image.at(address + 1)) << 8));
    }

    decodeAlarmPeriods();
}

QVector<TabletDevice_DS1921::AlarmPeriod> TabletDevice_DS1921::alarmPeriods(int recordsAddress) const
{
    QVector<AlarmPeriod> periods;
    for (int entry = 0; entry < alarmStampCount; ++entry) {
        const int address = recordsAddress + 4 * entry;
        const int duration = quint8(image.at(address + 3));
        if (duration == 0)
            continue;
        // The record holds the mission sample counter of its first sample; the first sample of
        // a mission has count 1 and was taken at the mission start.
        const qint64 count = quint8(image.at(address)) | (quint8(image.at(address + 1)) << 8) |
                             (quint8(image.at(address + 2)) << 16);
        const qint64 first = std::max<qint64>(count - 1, 0);
        periods.append({missionStamp.addSecs(first * interval), missionStamp.addSecs((first + duration) * interval)});
    }
    // A period that begins less than 2 s after the previous one ends continues it.
    for (int i = 1; i < periods.size();) {
        if (periods[i - 1].end.secsTo(periods[i].start) < 2) {
            periods[i - 1].end = periods[i].end;
            periods.remove(i);
        } else {
            ++i;
        }
    }
    return periods;
}

void TabletDevice_DS1921::decodeAlarmPeriods()
{
    lowPeriods = alarmPeriods(lowAlarmStamps);
    highPeriods = alarmPeriods(highAlarmStamps);
    alarmTable << QStringLiteral("Выход за порог") << QStringLiteral("Начало") << QStringLiteral("Конец");
    int low = 0;
    int high = 0;
    while (low < lowPeriods.size() || high < highPeriods.size()) {
        const bool takeLow = high == highPeriods.size() ||
                             (low < lowPeriods.size() && lowPeriods[low].start <= highPeriods[high].start);
        const AlarmPeriod& period = takeLow ? lowPeriods[low++] : highPeriods[high++];
        alarmTable << (takeLow ? QStringLiteral("Нижний") : QStringLiteral("Верхний"))
                   << period.start.toString(dateFormat) << period.end.toString(dateFormat);
    }
}

// ---- Writing ----

bool TabletDevice_DS1921::writeMemory(int address, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return true;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            waitMs(retryPauseMs);
        if (writeMemoryOnce(address, bytes))
            return true;
    }
    return false;
}

bool TabletDevice_DS1921::writeMemoryOnce(int address, const QByteArray& bytes)
{
    // Write the scratchpad, check it by reading it back, then copy it with the authorization
    // code (address and end/status byte) the logger reported.
    const QByteArray target = littleEndian16(address);
    if (!reselect() || !sendBytes(QByteArray(1, char(writeScratchpadCommand)) + target + bytes))
        return false;
    QByteArray readBack;
    if (!reselect() || !writeByte(readScratchpadCommand))
        return false;
    for (int i = 0; i < 3 + bytes.size(); ++i) {
        quint8 byte = 0;
        if (!touchByte(0xFF, byte))
            return false;
        readBack.append(char(byte));
    }
    if (readBack.left(2) != target || readBack.mid(3) != bytes)
        return false;
    return reselect() && sendBytes(QByteArray(1, char(copyScratchpadCommand)) + target + readBack.at(2));
}

quint8 TabletDevice_DS1921::controlByte() const
{
    return quint8((control.oscillatorEnabled ? 0 : 0x80) | (control.memoryClearEnable ? 0x40 : 0) |
                  (control.missionDisabled ? 0x10 : 0) | (control.rollover ? 0x08 : 0) |
                  (control.lowAlarmSearch ? 0x04 : 0) | (control.highAlarmSearch ? 0x02 : 0) |
                  (control.timerAlarmSearch ? 0x01 : 0));
}

quint8 TabletDevice_DS1921::statusByte() const
{
    return quint8((status.converterBusy ? 0 : 0x80) | (status.memoryCleared ? 0x40 : 0) |
                  (status.missionInProgress ? 0x20 : 0) | (status.sampleInProgress ? 0x10 : 0) |
                  (status.lowAlarm ? 0x04 : 0) | (status.highAlarm ? 0x02 : 0) | (status.timerAlarm ? 0x01 : 0));
}

bool TabletDevice_DS1921::writeControl()
{
    return writeMemory(controlRegister, QByteArray(1, char(controlByte())));
}

bool TabletDevice_DS1921::writeStatus()
{
    return writeMemory(statusRegister, QByteArray(1, char(statusByte())));
}

bool TabletDevice_DS1921::clearMemory()
{
    // The control write arms Clear Memory for the very next command.
    control.memoryClearEnable = true;
    if (!writeControl() || !reselect() || !writeByte(clearMemoryCommand))
        return false;
    status.memoryCleared = true;
    waitMs(clearMemoryMs);
    return true;
}

bool TabletDevice_DS1921::stopMissionRecords()
{
    status.missionInProgress = false;
    control.missionDisabled = true;
    stateText = QStringLiteral("Миссия остановлена");
    return writeStatus() && writeControl();
}

bool TabletDevice_DS1921::startMission()
{
    if (!selectRetry())
        return false;
    if (status.missionInProgress && !stopMissionRecords())
        return false;
    if (!control.oscillatorEnabled) {
        control.oscillatorEnabled = true;
        if (!writeControl())
            return false;
        waitMs(oscillatorStartMs);
    }
    if (!status.memoryCleared && !clearMemory())
        return false;

    status.lowAlarm = status.highAlarm = status.timerAlarm = false;
    control.missionDisabled = false;
    control.rollover = nextRollover;

    const QDateTime time = nextClockTime.isValid() ? nextClockTime.toLocalTime() : QDateTime::currentDateTime();
    QByteArray clockBytes;
    for (int value : {time.time().second(), time.time().minute(), time.time().hour(), time.date().dayOfWeek(),
                      time.date().day(), time.date().month(), time.date().year() % 100})
        clockBytes.append(char(toBcd(value)));
    if (!writeMemory(registerPage, clockBytes))
        return false;

    if (!writeMemory(lowThresholdRegister, QByteArray(1, char(nextThresholds.low)) + char(nextThresholds.high)))
        return false;
    thresholds = nextThresholds;
    if (!writeMemory(startDelayRegister, littleEndian16(nextDelay / 60)))
        return false;
    delay = nextDelay / 60 * 60;
    if (!writeStatus() || !writeControl())
        return false;
    // Writing the sample rate starts the mission, so it comes last.
    if (!writeMemory(sampleRateRegister, QByteArray(1, char(nextInterval / 60))))
        return false;
    interval = nextInterval / 60 * 60;

    if (image.size() < imageSize)
        return true;
    readStartTime = QDateTime::currentDateTime();
    QByteArray registers;
    if (!readBlock(registerPage, registerPageSize, &registers))
        return false;
    image.replace(registerPage, registerPageSize, registers);
    decode();
    return true;
}

bool TabletDevice_DS1921::stopMission()
{
    if (!selectRetry())
        return false;
    return !status.missionInProgress || stopMissionRecords();
}

bool TabletDevice_DS1921::setClockStopped(bool stop)
{
    if (control.oscillatorEnabled == !stop)
        return true;
    if (!selectRetry())
        return false;
    if (stop && status.missionInProgress && !stopMissionRecords())
        return false;
    control.oscillatorEnabled = !stop;
    return writeControl();
}

QString TabletDevice_DS1921::writeComment(const QString& text)
{
    // An empty text is written as the terminator alone, so that the logger's old comment is
    // really gone; a text of 31 characters and its terminator fill the 32 bytes.
    const QByteArray bytes = text.isEmpty() ? QByteArray(1, '\0') : LoggerComment::encode(text);
    if (bytes.size() > commentSize)
        return LoggerComment::tooLongMessage();
    const QString decoded = LoggerComment::decode(bytes);
    if (decoded == commentText)
        return QString();
    if (!selectRetry() || !writeMemory(commentAddress, bytes))
        return QStringLiteral("Ошибка записи комментария");
    commentText = decoded;
    if (image.size() < imageSize)
        return QStringLiteral("Программная ошибка");
    image.replace(commentAddress, bytes.size(), bytes);
    return QString();
}

// ---- Settings of the next mission ----

QString TabletDevice_DS1921::setNewTemperatureThresholds(const Thresholds& requested)
{
    static const MissionValidation::ThresholdMessages messages = {
        QStringLiteral("Нижний температурный порог за пределами измерения"),
        QStringLiteral("Верхний температурный порог за пределами измерения"),
        QStringLiteral("Нижний температурный порог должен быть меньше верхнего температурного порога"),
    };
    return MissionValidation::checkThresholds(range, requested, messages, &nextThresholds);
}

QString TabletDevice_DS1921::setNewSampleInterval(int seconds)
{
    static const MissionValidation::IntervalLimits limits = {minInterval, maxInterval, minInterval, maxInterval};
    return MissionValidation::checkSampleInterval(seconds, false, limits, &nextInterval);
}

QString TabletDevice_DS1921::setNewStartDelay(int seconds)
{
    return MissionValidation::checkStartDelay(seconds, maxDelay / 60, &nextDelay);
}

bool TabletDevice_DS1921::setNewRollover(bool rollover)
{
    nextRollover = rollover;
    return true;
}

bool TabletDevice_DS1921::setClockSetTime(const QDateTime& time)
{
    nextClockTime = time;
    return true;
}

// ---- Answers ----

bool TabletDevice_DS1921::isMemoryComplete() const { return image.size() > imageSize - 1; }
const QByteArray& TabletDevice_DS1921::memoryImage() const { return image; }
bool TabletDevice_DS1921::attachSettingsPasswords() { return true; }
QString TabletDevice_DS1921::familyName() const { return family; }
QString TabletDevice_DS1921::modelName() const { return model; }
QDateTime TabletDevice_DS1921::deviceTime() const { return clock; }
QDateTime TabletDevice_DS1921::clockSetTime() const { return nextClockTime; }
QString TabletDevice_DS1921::missionStateText() const { return stateText; }
bool TabletDevice_DS1921::isMissionRunning() const { return status.missionInProgress; }

QDateTime TabletDevice_DS1921::missionStartTime() const
{
    if (missionStamp.isValid())
        return missionStamp;
    if (!status.missionInProgress || delay <= 0 || !clock.isValid())
        return QDateTime();
    // Still counting down: the first sample falls on the minute after the delay.
    const QDateTime start = clock.addSecs(delay + 60);
    return QDateTime(start.date(), QTime(start.time().hour(), start.time().minute()), start.timeSpec());
}

QDateTime TabletDevice_DS1921::missionEndTime() const
{
    if (status.missionInProgress)
        return QDateTime();
    return missionSamples > 0 ? missionStamp.addSecs(qint64(missionSamples - 1) * interval) : missionStamp;
}

bool TabletDevice_DS1921::logsTemperature() const { return true; }
bool TabletDevice_DS1921::newLogsTemperature() const { return true; }
const TabletDevice::Range& TabletDevice_DS1921::temperatureRange() const { return range; }
const TabletDevice::Range& TabletDevice_DS1921::newTemperatureRange() const { return range; }
double TabletDevice_DS1921::currentTemperature() const { return latestTemperature; }
bool TabletDevice_DS1921::temperatureHighAlarm() const { return status.highAlarm; }
bool TabletDevice_DS1921::temperatureLowAlarm() const { return status.lowAlarm; }
TabletDevice::Thresholds TabletDevice_DS1921::temperatureThresholds() const { return thresholds; }
TabletDevice::Thresholds TabletDevice_DS1921::newTemperatureThresholds() const { return nextThresholds; }
bool TabletDevice_DS1921::isLogValid() const { return true; }
bool TabletDevice_DS1921::isLogOverflowed() const { return overflowed; }
int TabletDevice_DS1921::logCapacity() const { return logSize; }
int TabletDevice_DS1921::newLogCapacity() const { return logSize; }
int TabletDevice_DS1921::missionSampleCount() const { return missionSamples; }
int TabletDevice_DS1921::deviceSampleCount() const { return deviceSamples; }
int TabletDevice_DS1921::sampleInterval() const { return interval; }
int TabletDevice_DS1921::maxSampleInterval() const { return maxInterval; }
int TabletDevice_DS1921::newSampleInterval() const { return nextInterval; }
int TabletDevice_DS1921::startDelay() const { return delay; }
int TabletDevice_DS1921::maxStartDelay() const { return maxDelay; }
int TabletDevice_DS1921::newStartDelay() const { return nextDelay; }
bool TabletDevice_DS1921::isRollover() const { return control.rollover; }
bool TabletDevice_DS1921::newRollover() const { return nextRollover; }
QDateTime TabletDevice_DS1921::firstSampleTime() const { return firstTime; }
QDateTime TabletDevice_DS1921::lastSampleTime() const { return lastTime; }

QDateTime TabletDevice_DS1921::newMissionStartTime() const
{
    const QDateTime base = nextClockTime.isValid() ? nextClockTime : QDateTime::currentDateTime();
    return base.addSecs(nextDelay + 60);
}

QDateTime TabletDevice_DS1921::newMissionEndTime() const
{
    return newMissionStartTime().addSecs(qint64(logSize) * nextInterval);
}

bool TabletDevice_DS1921::canStopClock() const { return true; }
bool TabletDevice_DS1921::isClockStopped() const { return !control.oscillatorEnabled; }
bool TabletDevice_DS1921::hasStatistics() const { return true; }
QDateTime TabletDevice_DS1921::logStartTime() const { return firstTime; }
int TabletDevice_DS1921::logInterval() const { return interval; }
int TabletDevice_DS1921::channelCount() const { return 1; }
const TabletDevice::Channel* TabletDevice_DS1921::channel(int index) const { return index == 0 ? &temperatures : nullptr; }
bool TabletDevice_DS1921::hasHistogram() const { return true; }
QString TabletDevice_DS1921::histogramName() const { return QStringLiteral("Температура"); }
int TabletDevice_DS1921::histogramKind() const { return 1; }
const QVector<double>* TabletDevice_DS1921::histogram() const { return &histogramCounts; }
const QVector<QPair<double, double>>* TabletDevice_DS1921::histogramBins() const { return &bins; }
bool TabletDevice_DS1921::hasAlarmList() const { return true; }
const QStringList* TabletDevice_DS1921::alarmStamps() const { return &alarmTable; }
bool TabletDevice_DS1921::isWritable() const { return true; }
int TabletDevice_DS1921::maxCommentLength() const { return LoggerComment::maxLength; }
QString TabletDevice_DS1921::comment() const { return commentText; }
