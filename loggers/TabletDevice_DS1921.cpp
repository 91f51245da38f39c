#include "loggers/TabletDevice_DS1921.h"

#include "core/LoggerTime.h"
#include "loggers/BcdClock.h"
#include "loggers/ClockReading.h"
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

TabletDevice_DS1921::TabletDevice_DS1921(const RomCode& rom, OneWireSession* session)
    : TabletDevice(rom, session)
{
    m_temperatures.name = QStringLiteral("Температурные замеры");
    m_temperatures.kind = 1;
    m_temperatures.hasThresholds = true;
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
    device->m_image = memoryImage.left(imageSize);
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
    m_family = QStringLiteral("KV-1 (%1)").arg(QStringLiteral("DS1921"));
    m_model = QStringLiteral("%1 (%2)").arg(QLatin1String(info.seriesModel), QLatin1String(info.chipModel));
    const double perCode = info.celsiusPerCode;
    const double atZero = info.celsiusAtZero;
    m_range = Range([perCode, atZero](int code) { return code * perCode + atZero; },
                    [perCode, atZero](double celsius) { return roundCode((celsius - atZero) / perCode); }, info.min,
                    info.max, perCode, false, info.rawMin, info.rawMax, 0);
    m_nextThresholds = {info.rawMin, info.rawMax};
    buildBins();
}

void TabletDevice_DS1921::buildBins()
{
    // Each bin holds four temperature codes; its bounds are those codes' temperatures.
    m_bins.clear();
    for (int i = 0; i < histogramBinCount; ++i)
        m_bins.append({m_range.toValue(4 * i), m_range.toValue(4 * i + 3)});
}

// ---- Reading ----

bool TabletDevice_DS1921::isDevice() const
{
    return true;
}

bool TabletDevice_DS1921::readIdentity()
{
    // The ROM alone names the model, so there is nothing to read from the logger.
    if (m_model.isEmpty())
        identifyFromRom();
    return session != nullptr;
}

void TabletDevice_DS1921::clearData()
{
    m_image.clear();
    m_temperatures.values.clear();
    computeStatistics(m_temperatures);
    m_histogramCounts.clear();
    m_bins.clear();
    m_lowPeriods.clear();
    m_highPeriods.clear();
    m_alarmTable.clear();
    m_readContinues = false;
}

bool TabletDevice_DS1921::readNext(bool* finished, int* percent)
{
    return reader().readNext(m_image, QByteArray(), finished, percent);
}

PagedMemoryReader TabletDevice_DS1921::reader()
{
    return PagedMemoryReader(*this, readMemoryCommand, imageSize, m_readContinues, m_readStartTime);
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
    if (m_image.size() < imageSize)
        m_image.append(QByteArray(imageSize - m_image.size(), '\0'));
    QByteArray bytes;
    if (!readBlock(commentAddress, commentSize, &bytes))
        return false;
    m_image.replace(commentAddress, commentSize, bytes);
    if (!readBlock(registerPage, registerPageSize, &bytes))
        return false;
    m_image.replace(registerPage, registerPageSize, bytes);
    m_readStartTime = QDateTime::currentDateTime();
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
    if (m_image.size() < registersEnd)
        return;
    auto byte = [this](int address) { return quint8(m_image.at(address)); };
    auto counter
        = [&byte](int address) { return byte(address) | (byte(address + 1) << 8) | (byte(address + 2) << 16); };

    m_clockReading = reading(2000 + fromBcd(byte(0x206)), fromBcd(byte(0x205) & 0x3F), fromBcd(byte(0x204)),
                             decodeHours(byte(0x202)), fromBcd(byte(0x201)), fromBcd(byte(0x200)));
    m_clock = LoggerTime::fromClock(m_clockReading);
    const int stamp = missionStampRegister;
    m_missionStamp = LoggerTime::fromClock(reading(2000 + fromBcd(byte(stamp + 4)), fromBcd(byte(stamp + 3) & 0x3F),
                                                   fromBcd(byte(stamp + 2)), decodeHours(byte(stamp + 1)),
                                                   fromBcd(byte(stamp)), 0));
    m_thresholds = {byte(lowThresholdRegister), byte(lowThresholdRegister + 1)};
    m_interval = byte(sampleRateRegister) * 60;

    const quint8 controlValue = byte(controlRegister);
    m_control.oscillatorEnabled = !(controlValue & 0x80);
    m_control.memoryClearEnable = controlValue & 0x40;
    m_control.missionDisabled = controlValue & 0x10;
    m_control.rollover = controlValue & 0x08;
    m_control.lowAlarmSearch = controlValue & 0x04;
    m_control.highAlarmSearch = controlValue & 0x02;
    m_control.timerAlarmSearch = controlValue & 0x01;

    const quint8 statusValue = byte(statusRegister);
    m_status.converterBusy = !(statusValue & 0x80);
    m_status.memoryCleared = statusValue & 0x40;
    m_status.missionInProgress = statusValue & 0x20;
    m_status.sampleInProgress = statusValue & 0x10;
    m_status.lowAlarm = statusValue & 0x04;
    m_status.highAlarm = statusValue & 0x02;
    m_status.timerAlarm = statusValue & 0x01;

    m_latestTemperature = m_range.toValue(byte(temperatureRegister));
    if (m_range.clamp)
        m_latestTemperature = std::clamp(m_latestTemperature, m_range.min, m_range.max);
    m_delay = (byte(startDelayRegister) | (byte(startDelayRegister + 1) << 8)) * 60;
    m_missionSamples = counter(missionCounterRegister);
    m_deviceSamples = counter(deviceCounterRegister);
    m_overflowed = m_missionSamples > logSize;
    m_commentText = LoggerComment::decode(m_image.mid(commentAddress, commentSize));

    if (!m_status.missionInProgress)
        m_stateText = QStringLiteral("Миссия остановлена");
    else if (m_delay >= 1)
        m_stateText = QStringLiteral("Ожидание задержки запуска измерений");
    else
        m_stateText = QStringLiteral("Идёт выпонение миссии");

    if (m_control.rollover && m_overflowed) {
        m_lastTime = m_missionStamp.addSecs(qint64(m_missionSamples - 1) * m_interval);
        m_firstTime = m_lastTime.addSecs(-qint64(logSize - 1) * m_interval);
    } else {
        const int kept = std::min(m_missionSamples, logSize);
        m_firstTime = kept > 0 ? m_missionStamp : QDateTime();
        m_lastTime = kept > 0 ? m_firstTime.addSecs(qint64(kept - 1) * m_interval) : QDateTime();
    }
}

void TabletDevice_DS1921::decodeLog()
{
    if (m_image.size() < imageSize)
        return;
    m_temperatures.values.clear();
    m_histogramCounts.clear();
    m_lowPeriods.clear();
    m_highPeriods.clear();
    m_alarmTable.clear();
    if (m_bins.isEmpty())
        buildBins();

    if (m_status.memoryCleared || m_missionSamples == 0) {
        m_histogramCounts.fill(0.0, histogramBinCount);
        computeStatistics(m_temperatures);
        return;
    }

    auto toCelsius = [this](int code) {
        const double value = m_range.toValue(code);
        return m_range.clamp ? std::clamp(value, m_range.min, m_range.max) : value;
    };
    m_temperatures.lowThreshold = toCelsius(m_thresholds.low << m_range.thresholdShift);
    m_temperatures.highThreshold = toCelsius(m_thresholds.high << m_range.thresholdShift);

    // With rollover the oldest kept sample sits where the next one would go.
    const int count = m_overflowed ? logSize : m_missionSamples;
    const int oldest = m_control.rollover && m_overflowed ? m_missionSamples % logSize : 0;
    m_temperatures.values.reserve(count);
    for (int i = 0; i < count; ++i)
        m_temperatures.values.append(toCelsius(quint8(m_image.at(logAddress + (oldest + i) % logSize))));
    computeStatistics(m_temperatures);

    for (int bin = 0; bin < histogramBinCount; ++bin) {
        const int address = histogramAddress + 2 * bin;
        m_histogramCounts.append(quint8(m_image.at(address)) | (quint8(m_image.at(address + 1)) << 8));
    }

    decodeAlarmPeriods();
}

QVector<TabletDevice_DS1921::AlarmPeriod> TabletDevice_DS1921::alarmPeriods(int recordsAddress) const
{
    QVector<AlarmPeriod> periods;
    for (int entry = 0; entry < alarmStampCount; ++entry) {
        const int address = recordsAddress + 4 * entry;
        const int duration = quint8(m_image.at(address + 3));
        if (duration == 0)
            continue;
        // The record holds the mission sample counter of its first sample; the first sample of
        // a mission has count 1 and was taken at the mission start.
        const qint64 count = quint8(m_image.at(address)) | (quint8(m_image.at(address + 1)) << 8)
            | (quint8(m_image.at(address + 2)) << 16);
        const qint64 first = std::max<qint64>(count - 1, 0);
        periods.append(
            {m_missionStamp.addSecs(first * m_interval), m_missionStamp.addSecs((first + duration) * m_interval)});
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
    m_lowPeriods = alarmPeriods(lowAlarmStamps);
    m_highPeriods = alarmPeriods(highAlarmStamps);
    m_alarmTable << QStringLiteral("Выход за порог") << QStringLiteral("Начало") << QStringLiteral("Конец");
    int low = 0;
    int high = 0;
    while (low < m_lowPeriods.size() || high < m_highPeriods.size()) {
        const bool takeLow = high == m_highPeriods.size()
            || (low < m_lowPeriods.size() && m_lowPeriods[low].start <= m_highPeriods[high].start);
        const AlarmPeriod& period = takeLow ? m_lowPeriods[low++] : m_highPeriods[high++];
        m_alarmTable << (takeLow ? QStringLiteral("Нижний") : QStringLiteral("Верхний"))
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
    return quint8((m_control.oscillatorEnabled ? 0 : 0x80) | (m_control.memoryClearEnable ? 0x40 : 0)
                  | (m_control.missionDisabled ? 0x10 : 0) | (m_control.rollover ? 0x08 : 0)
                  | (m_control.lowAlarmSearch ? 0x04 : 0) | (m_control.highAlarmSearch ? 0x02 : 0)
                  | (m_control.timerAlarmSearch ? 0x01 : 0));
}

quint8 TabletDevice_DS1921::statusByte() const
{
    return quint8((m_status.converterBusy ? 0 : 0x80) | (m_status.memoryCleared ? 0x40 : 0)
                  | (m_status.missionInProgress ? 0x20 : 0) | (m_status.sampleInProgress ? 0x10 : 0)
                  | (m_status.lowAlarm ? 0x04 : 0) | (m_status.highAlarm ? 0x02 : 0)
                  | (m_status.timerAlarm ? 0x01 : 0));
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
    m_control.memoryClearEnable = true;
    if (!writeControl() || !reselect() || !writeByte(clearMemoryCommand))
        return false;
    m_status.memoryCleared = true;
    waitMs(clearMemoryMs);
    return true;
}

bool TabletDevice_DS1921::stopMissionRecords()
{
    m_status.missionInProgress = false;
    m_control.missionDisabled = true;
    m_stateText = QStringLiteral("Миссия остановлена");
    return writeStatus() && writeControl();
}

bool TabletDevice_DS1921::startMission()
{
    if (!selectRetry())
        return false;
    if (m_status.missionInProgress && !stopMissionRecords())
        return false;
    if (!m_control.oscillatorEnabled) {
        m_control.oscillatorEnabled = true;
        if (!writeControl())
            return false;
        waitMs(oscillatorStartMs);
    }
    if (!m_status.memoryCleared && !clearMemory())
        return false;

    m_status.lowAlarm = m_status.highAlarm = m_status.timerAlarm = false;
    m_control.missionDisabled = false;
    m_control.rollover = m_nextRollover;

    const QDateTime time = ClockReading::at(m_nextClockTime.isValid() ? m_nextClockTime : QDateTime::currentDateTime());
    QByteArray clockBytes;
    for (int value : {time.time().second(), time.time().minute(), time.time().hour(), time.date().dayOfWeek(),
                      time.date().day(), time.date().month(), time.date().year() % 100})
        clockBytes.append(char(toBcd(value)));
    if (!writeMemory(registerPage, clockBytes))
        return false;

    if (!writeMemory(lowThresholdRegister, QByteArray(1, char(m_nextThresholds.low)) + char(m_nextThresholds.high)))
        return false;
    m_thresholds = m_nextThresholds;
    if (!writeMemory(startDelayRegister, littleEndian16(m_nextDelay / 60)))
        return false;
    m_delay = m_nextDelay / 60 * 60;
    if (!writeStatus() || !writeControl())
        return false;
    // Writing the sample rate starts the mission, so it comes last.
    if (!writeMemory(sampleRateRegister, QByteArray(1, char(m_nextInterval / 60))))
        return false;
    m_interval = m_nextInterval / 60 * 60;

    if (m_image.size() < imageSize)
        return true;
    m_readStartTime = QDateTime::currentDateTime();
    QByteArray registers;
    if (!readBlock(registerPage, registerPageSize, &registers))
        return false;
    m_image.replace(registerPage, registerPageSize, registers);
    decode();
    return true;
}

bool TabletDevice_DS1921::stopMission()
{
    if (!selectRetry())
        return false;
    return !m_status.missionInProgress || stopMissionRecords();
}

bool TabletDevice_DS1921::setClockStopped(bool stop)
{
    if (m_control.oscillatorEnabled == !stop)
        return true;
    if (!selectRetry())
        return false;
    if (stop && m_status.missionInProgress && !stopMissionRecords())
        return false;
    m_control.oscillatorEnabled = !stop;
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
    if (decoded == m_commentText)
        return QString();
    if (!selectRetry() || !writeMemory(commentAddress, bytes))
        return QStringLiteral("Ошибка записи комментария");
    m_commentText = decoded;
    if (m_image.size() < imageSize)
        return QStringLiteral("Программная ошибка");
    m_image.replace(commentAddress, bytes.size(), bytes);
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
    return MissionValidation::checkThresholds(m_range, requested, messages, &m_nextThresholds);
}

QString TabletDevice_DS1921::setNewSampleInterval(int seconds)
{
    static const MissionValidation::IntervalLimits limits = {minInterval, maxInterval, minInterval, maxInterval};
    return MissionValidation::checkSampleInterval(seconds, false, limits, &m_nextInterval);
}

QString TabletDevice_DS1921::setNewStartDelay(int seconds)
{
    return MissionValidation::checkStartDelay(seconds, maxDelay / 60, &m_nextDelay);
}

bool TabletDevice_DS1921::setNewRollover(bool rollover)
{
    m_nextRollover = rollover;
    return true;
}

bool TabletDevice_DS1921::setClockSetTime(const QDateTime& time)
{
    m_nextClockTime = time;
    return true;
}

// ---- Answers ----

bool TabletDevice_DS1921::isMemoryComplete() const
{
    return m_image.size() > imageSize - 1;
}
const QByteArray& TabletDevice_DS1921::memoryImage() const
{
    return m_image;
}
bool TabletDevice_DS1921::attachSettingsPasswords()
{
    return true;
}
QString TabletDevice_DS1921::familyName() const
{
    return m_family;
}
QString TabletDevice_DS1921::modelName() const
{
    return m_model;
}
QDateTime TabletDevice_DS1921::deviceTime() const
{
    return m_clock;
}
QDateTime TabletDevice_DS1921::clockSetTime() const
{
    return m_nextClockTime;
}
QString TabletDevice_DS1921::missionStateText() const
{
    return m_stateText;
}
bool TabletDevice_DS1921::isMissionRunning() const
{
    return m_status.missionInProgress;
}

QDateTime TabletDevice_DS1921::missionStartTime() const
{
    if (m_missionStamp.isValid())
        return m_missionStamp;
    if (!m_status.missionInProgress || m_delay <= 0)
        return QDateTime();
    return ClockReading::firstSampleDue(m_clockReading, m_delay);
}

QDateTime TabletDevice_DS1921::missionEndTime() const
{
    if (m_status.missionInProgress)
        return QDateTime();
    return m_missionSamples > 0 ? m_missionStamp.addSecs(qint64(m_missionSamples - 1) * m_interval) : m_missionStamp;
}

bool TabletDevice_DS1921::logsTemperature() const
{
    return true;
}
bool TabletDevice_DS1921::newLogsTemperature() const
{
    return true;
}
const TabletDevice::Range& TabletDevice_DS1921::temperatureRange() const
{
    return m_range;
}
const TabletDevice::Range& TabletDevice_DS1921::newTemperatureRange() const
{
    return m_range;
}
double TabletDevice_DS1921::currentTemperature() const
{
    return m_latestTemperature;
}
bool TabletDevice_DS1921::temperatureHighAlarm() const
{
    return m_status.highAlarm;
}
bool TabletDevice_DS1921::temperatureLowAlarm() const
{
    return m_status.lowAlarm;
}
TabletDevice::Thresholds TabletDevice_DS1921::temperatureThresholds() const
{
    return m_thresholds;
}
TabletDevice::Thresholds TabletDevice_DS1921::newTemperatureThresholds() const
{
    return m_nextThresholds;
}
bool TabletDevice_DS1921::isLogValid() const
{
    return true;
}
bool TabletDevice_DS1921::isLogOverflowed() const
{
    return m_overflowed;
}
int TabletDevice_DS1921::logCapacity() const
{
    return logSize;
}
int TabletDevice_DS1921::newLogCapacity() const
{
    return logSize;
}
int TabletDevice_DS1921::missionSampleCount() const
{
    return m_missionSamples;
}
int TabletDevice_DS1921::deviceSampleCount() const
{
    return m_deviceSamples;
}
int TabletDevice_DS1921::sampleInterval() const
{
    return m_interval;
}
int TabletDevice_DS1921::maxSampleInterval() const
{
    return maxInterval;
}
int TabletDevice_DS1921::newSampleInterval() const
{
    return m_nextInterval;
}
int TabletDevice_DS1921::startDelay() const
{
    return m_delay;
}
int TabletDevice_DS1921::maxStartDelay() const
{
    return maxDelay;
}
int TabletDevice_DS1921::newStartDelay() const
{
    return m_nextDelay;
}
bool TabletDevice_DS1921::isRollover() const
{
    return m_control.rollover;
}
bool TabletDevice_DS1921::newRollover() const
{
    return m_nextRollover;
}
QDateTime TabletDevice_DS1921::firstSampleTime() const
{
    return m_firstTime;
}
QDateTime TabletDevice_DS1921::lastSampleTime() const
{
    return m_lastTime;
}

QDateTime TabletDevice_DS1921::newMissionStartTime() const
{
    const QDateTime base = m_nextClockTime.isValid() ? m_nextClockTime : QDateTime::currentDateTime();
    return base.addSecs(m_nextDelay + 60);
}

QDateTime TabletDevice_DS1921::newMissionEndTime() const
{
    return newMissionStartTime().addSecs(qint64(logSize) * m_nextInterval);
}

bool TabletDevice_DS1921::canStopClock() const
{
    return true;
}
bool TabletDevice_DS1921::isClockStopped() const
{
    return !m_control.oscillatorEnabled;
}
bool TabletDevice_DS1921::hasStatistics() const
{
    return true;
}
QDateTime TabletDevice_DS1921::logStartTime() const
{
    return m_firstTime;
}
int TabletDevice_DS1921::logInterval() const
{
    return m_interval;
}
int TabletDevice_DS1921::channelCount() const
{
    return 1;
}
const TabletDevice::Channel* TabletDevice_DS1921::channel(int index) const
{
    return index == 0 ? &m_temperatures : nullptr;
}
bool TabletDevice_DS1921::hasHistogram() const
{
    return true;
}
QString TabletDevice_DS1921::histogramName() const
{
    return QStringLiteral("Температура");
}
int TabletDevice_DS1921::histogramKind() const
{
    return 1;
}
const QVector<double>* TabletDevice_DS1921::histogram() const
{
    return &m_histogramCounts;
}
const QVector<QPair<double, double>>* TabletDevice_DS1921::histogramBins() const
{
    return &m_bins;
}
bool TabletDevice_DS1921::hasAlarmList() const
{
    return true;
}
const QStringList* TabletDevice_DS1921::alarmStamps() const
{
    return &m_alarmTable;
}
bool TabletDevice_DS1921::isWritable() const
{
    return true;
}
int TabletDevice_DS1921::maxCommentLength() const
{
    return LoggerComment::maxLength;
}
QString TabletDevice_DS1921::comment() const
{
    return m_commentText;
}
