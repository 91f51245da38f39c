/*
 * Drives the DS1921 through TabletDevice. The model comes from the ROM alone. The memory is read
 * into m_image through Ds1921Protocol, and Ds1921Image decodes it into m_registers and m_log,
 * which the answer methods read. The setNew* methods and setClockSetTime() only check and store
 * the next mission's settings. startMission() sends them: it first stops a running mission, starts
 * the oscillator and clears memory, and it writes the sample rate last. The public write methods
 * call selectRetry() before any traffic. The private helpers writeControl(), writeStatus(),
 * clearMemory() and stopMissionRecords() do not select, and rely on that earlier selection.
 */
#include "loggers/TabletDevice_DS1921.h"

#include "loggers/ClockReading.h"
#include "loggers/LoggerComment.h"
#include "loggers/MissionValidation.h"
#include "onewire/TabletDeviceFactory.h"

#include <memory>

namespace {

// Lets the device factory build this class for ROMs whose first byte is familyCode; the object
// registers itself when this file's globals are initialised.
RegisterTabletDeviceFactory<TabletDevice_DS1921> registerDS1921(TabletDevice_DS1921::familyCode);

// Wait in startMission() after the oscillator is switched on, before memory is cleared and the
// clock is written.
constexpr int oscillatorStartMs = 1100;

// Sample interval limits in seconds for setNewSampleInterval(). 15300 s is 255 whole minutes, and
// startMission() sends the interval in minutes.
constexpr int minInterval = 60;
constexpr int maxInterval = 15300;
// Longest start delay in seconds, which is 65533 whole minutes; setNewStartDelay() receives it as
// that minute count.
constexpr int maxDelay = 3931980;

} // namespace

// m_protocol gets references to the base's read-continuation flag and read time so it can keep
// them current. readIdentity() then fills the model fields from the ROM, so the device has a name
// and range before any memory is read.
TabletDevice_DS1921::TabletDevice_DS1921(const RomCode& rom, OneWireSession* session)
    : TabletDevice(rom, session)
    , m_protocol(*this, m_readContinues, m_readStartTime)
{
    readIdentity();
}

// Builds a live device without checking the ROM's family, unlike the image overload.
TabletDevice* TabletDevice_DS1921::create(const RomCode& rom, OneWireSession* session)
{
    return new TabletDevice_DS1921(rom, session);
}

// loadImage() leaves m_image empty for a short image, so isMemoryComplete() is false. The
// unique_ptr then deletes the device and the result is null.
TabletDevice* TabletDevice_DS1921::create(const RomCode& rom, const QByteArray& memoryImage)
{
    if (rom.size() != 8 || rom.at(0) != familyCode)
        return nullptr;
    auto device = std::make_unique<TabletDevice_DS1921>(rom, nullptr);
    device->loadImage(memoryImage);
    return device->isMemoryComplete() ? device.release() : nullptr;
}

// Bytes beyond imageSize are dropped; decode() then fills the registers and the log from the kept
// part.
void TabletDevice_DS1921::loadImage(const QByteArray& memoryImage)
{
    if (memoryImage.size() < imageSize)
        return;
    m_image = memoryImage.left(imageSize);
    decode();
}

// The next mission's thresholds start at the model's full raw range, and the histogram bins follow
// the model's measuring range.
void TabletDevice_DS1921::identifyFromRom()
{
    const Ds1921Model& model = Ds1921Image::modelOf(rom);
    m_family = QStringLiteral("KV-1 (%1)").arg(QStringLiteral("DS1921"));
    m_model = QStringLiteral("%1 (%2)").arg(QLatin1String(model.seriesModel), QLatin1String(model.chipModel));
    m_range = Ds1921Image::rangeOf(model);
    m_nextThresholds = {model.rawMin, model.rawMax};
    m_log.bins = Ds1921Image::histogramBins(m_range);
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
    // The answer says whether a live session exists. An image-loaded device gets its model here
    // but still returns false.
    return session != nullptr;
}

// Dropping the continuation flag makes the next readNext() start a fresh read instead of
// continuing one that belonged to the cleared image.
void TabletDevice_DS1921::clearData()
{
    m_image.clear();
    m_log.clear();
    m_readContinues = false;
}

bool TabletDevice_DS1921::readNext(bool* finished, int* percent)
{
    return m_protocol.readNext(m_image, finished, percent);
}

bool TabletDevice_DS1921::readRegisters()
{
    if (!selectRetry())
        return false;
    // The image is zero-padded to full size so readInto() can place the comment and the register
    // page at their addresses. Earlier bytes are kept. Afterwards isMemoryComplete() reports true
    // even if no log pages were read.
    if (m_image.size() < imageSize)
        m_image.append(QByteArray(imageSize - m_image.size(), '\0'));
    if (!m_protocol.readInto(m_image, Ds1921Image::commentAddress, Ds1921Image::commentSize)
        || !m_protocol.readInto(m_image, Ds1921Image::registerPage, Ds1921Image::pageSize))
        return false;
    // Only the registers are decoded here; m_log keeps what the last decode() produced.
    m_readStartTime = QDateTime::currentDateTime();
    Ds1921Image::decodeRegisters(m_image, m_range, m_registers);
    return true;
}

// ---- Decoding ----

void TabletDevice_DS1921::decode()
{
    // Registers go first because the log decoding takes them as input.
    Ds1921Image::decodeRegisters(m_image, m_range, m_registers);
    Ds1921Image::decodeLog(m_image, m_registers, m_range, m_log);
}

// ---- Writing ----

bool TabletDevice_DS1921::writeControl()
{
    // Sends the control register as it is currently held in m_registers; callers set its fields
    // before calling.
    return m_protocol.writeControl(m_registers.control.byte());
}

bool TabletDevice_DS1921::writeStatus()
{
    return m_protocol.writeStatus(m_registers.status.byte());
}

bool TabletDevice_DS1921::clearMemory()
{
    // The control write arms Clear Memory for the very next command.
    m_registers.control.memoryClearEnable = true;
    if (!writeControl() || !m_protocol.clearMemory())
        return false;
    // Noted locally so that startMission() does not clear the memory a second time.
    m_registers.status.memoryCleared = true;
    return true;
}

bool TabletDevice_DS1921::stopMissionRecords()
{
    // The local registers change before the writes, so they show a stopped mission even when a
    // write fails. Status goes out before control.
    m_registers.status.missionInProgress = false;
    m_registers.control.missionDisabled = true;
    m_registers.stateText = QStringLiteral("Миссия остановлена");
    return writeStatus() && writeControl();
}

bool TabletDevice_DS1921::startMission()
{
    Ds1921Registers& r = m_registers;
    if (!selectRetry())
        return false;
    // A running mission is stopped first, so its status and control writes come before any new
    // setting.
    if (r.status.missionInProgress && !stopMissionRecords())
        return false;
    if (!r.control.oscillatorEnabled) {
        r.control.oscillatorEnabled = true;
        if (!writeControl())
            return false;
        // Gives the oscillator time to start before memory is cleared and the clock is set.
        waitMs(oscillatorStartMs);
    }
    if (!r.status.memoryCleared && !clearMemory())
        return false;

    // Alarm flags are cleared locally here and reach the logger with writeStatus() below.
    r.status.lowAlarm = r.status.highAlarm = r.status.timerAlarm = false;
    r.control.missionDisabled = false;
    r.control.rollover = m_nextRollover;

    // The clock gets the chosen set time, or the current time when none was chosen.
    if (!m_protocol.writeClock(
            ClockReading::at(m_nextClockTime.isValid() ? m_nextClockTime : QDateTime::currentDateTime())))
        return false;
    if (!m_protocol.writeThresholds(m_nextThresholds))
        return false;
    r.thresholds = m_nextThresholds;
    // Delay and interval go out in whole minutes, and the local copies are rounded down to match:
    // a 150 s delay sends 2 and records 120 s.
    if (!m_protocol.writeStartDelay(m_nextDelay / 60))
        return false;
    r.delay = m_nextDelay / 60 * 60;
    if (!writeStatus() || !writeControl())
        return false;
    // Writing the sample rate starts the mission, so it comes last.
    if (!m_protocol.writeSampleRate(m_nextInterval / 60))
        return false;
    // A 90 s interval sends 1 and records 60 s.
    r.interval = m_nextInterval / 60 * 60;

    // Without a full image there is nothing to refresh, and the mission counts as started.
    if (m_image.size() < imageSize)
        return true;
    // The register page is re-read so that the image and the decoded state show the started
    // mission.
    m_readStartTime = QDateTime::currentDateTime();
    if (!m_protocol.readInto(m_image, Ds1921Image::registerPage, Ds1921Image::pageSize))
        return false;
    decode();
    return true;
}

bool TabletDevice_DS1921::stopMission()
{
    if (!selectRetry())
        return false;
    // With no mission running, the call succeeds after the selection without writing anything.
    return !m_registers.status.missionInProgress || stopMissionRecords();
}

bool TabletDevice_DS1921::setClockStopped(bool stop)
{
    // No traffic happens when the oscillator already matches the request. Stopping the clock
    // during a mission stops the mission first.
    if (m_registers.control.oscillatorEnabled == !stop)
        return true;
    if (!selectRetry())
        return false;
    if (stop && m_registers.status.missionInProgress && !stopMissionRecords())
        return false;
    m_registers.control.oscillatorEnabled = !stop;
    return writeControl();
}

QString TabletDevice_DS1921::writeComment(const QString& text)
{
    // An empty text is written as the terminator alone, so that the logger's old comment is
    // really gone; a text of 31 characters and its terminator fill the 32 bytes.
    const QByteArray bytes = text.isEmpty() ? QByteArray(1, '\0') : LoggerComment::encode(text);
    if (bytes.size() > Ds1921Image::commentSize)
        return LoggerComment::tooLongMessage();
    // The comparison is on the decoded text, so a text that encodes to the stored comment causes
    // no write.
    const QString decoded = LoggerComment::decode(bytes);
    if (decoded == m_registers.comment)
        return QString();
    if (!selectRetry() || !m_protocol.writeMemory(Ds1921Image::commentAddress, bytes))
        return QStringLiteral("Ошибка записи комментария");
    m_registers.comment = decoded;
    // When this message is returned, the logger and m_registers already hold the new comment; only
    // the image copy is left unchanged.
    if (m_image.size() < imageSize)
        return QStringLiteral("Программная ошибка");
    // Only the new comment's own bytes are replaced, so a shorter comment leaves the image's old
    // bytes after its terminator.
    m_image.replace(Ds1921Image::commentAddress, bytes.size(), bytes);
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
    // Both modes share the 60..15300 s limits, and seconds sampling is passed as off.
    static const MissionValidation::IntervalLimits limits = {minInterval, maxInterval, minInterval, maxInterval};
    return MissionValidation::checkSampleInterval(seconds, false, limits, &m_nextInterval);
}

QString TabletDevice_DS1921::setNewStartDelay(int seconds)
{
    // The limit is passed as 65533 minutes.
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
    // True once the image holds imageSize bytes or more.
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
    return m_registers.clock;
}
QDateTime TabletDevice_DS1921::clockSetTime() const
{
    return m_nextClockTime;
}
QString TabletDevice_DS1921::missionStateText() const
{
    return m_registers.stateText;
}
bool TabletDevice_DS1921::isMissionRunning() const
{
    return m_registers.status.missionInProgress;
}

QDateTime TabletDevice_DS1921::missionStartTime() const
{
    // A recorded mission stamp wins. Without one, a running mission with a delay gets the due time
    // of its first sample from the clock reading and the delay. Every other case gives an invalid
    // time.
    if (m_registers.missionStamp.isValid())
        return m_registers.missionStamp;
    if (!m_registers.status.missionInProgress || m_registers.delay <= 0)
        return QDateTime();
    return ClockReading::firstSampleDue(m_registers.clockReading, m_registers.delay);
}

QDateTime TabletDevice_DS1921::missionEndTime() const
{
    // A running mission has no end yet. Otherwise the last sample lies (samples - 1) intervals
    // after the stamp: 10 samples at 60 s end 540 s after it.
    if (m_registers.status.missionInProgress)
        return QDateTime();
    return m_registers.missionSamples > 0
        ? m_registers.missionStamp.addSecs(qint64(m_registers.missionSamples - 1) * m_registers.interval)
        : m_registers.missionStamp;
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
    return m_registers.latestTemperature;
}
bool TabletDevice_DS1921::temperatureHighAlarm() const
{
    return m_registers.status.highAlarm;
}
bool TabletDevice_DS1921::temperatureLowAlarm() const
{
    return m_registers.status.lowAlarm;
}
TabletDevice::Thresholds TabletDevice_DS1921::temperatureThresholds() const
{
    return m_registers.thresholds;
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
    return m_registers.overflowed;
}
int TabletDevice_DS1921::logCapacity() const
{
    return Ds1921Image::logSize;
}
int TabletDevice_DS1921::newLogCapacity() const
{
    return Ds1921Image::logSize;
}
int TabletDevice_DS1921::missionSampleCount() const
{
    return m_registers.missionSamples;
}
int TabletDevice_DS1921::deviceSampleCount() const
{
    return m_registers.deviceSamples;
}
int TabletDevice_DS1921::sampleInterval() const
{
    return m_registers.interval;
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
    return m_registers.delay;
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
    return m_registers.control.rollover;
}
bool TabletDevice_DS1921::newRollover() const
{
    return m_nextRollover;
}
QDateTime TabletDevice_DS1921::firstSampleTime() const
{
    return m_registers.firstTime;
}
QDateTime TabletDevice_DS1921::lastSampleTime() const
{
    return m_registers.lastTime;
}

QDateTime TabletDevice_DS1921::newMissionStartTime() const
{
    const QDateTime base = m_nextClockTime.isValid() ? m_nextClockTime : QDateTime::currentDateTime();
    // One minute is added after the delay: with a 120 s delay, the start is 180 s after the set
    // time, or after now when no set time was chosen.
    return base.addSecs(m_nextDelay + 60);
}

QDateTime TabletDevice_DS1921::newMissionEndTime() const
{
    // The end assumes a full log of Ds1921Image::logSize samples at the next interval.
    return newMissionStartTime().addSecs(qint64(Ds1921Image::logSize) * m_nextInterval);
}

bool TabletDevice_DS1921::canStopClock() const
{
    return true;
}
bool TabletDevice_DS1921::isClockStopped() const
{
    return !m_registers.control.oscillatorEnabled;
}
bool TabletDevice_DS1921::hasStatistics() const
{
    return true;
}
QDateTime TabletDevice_DS1921::logStartTime() const
{
    return m_registers.firstTime;
}
int TabletDevice_DS1921::logInterval() const
{
    return m_registers.interval;
}
int TabletDevice_DS1921::channelCount() const
{
    return 1;
}
const TabletDevice::Channel* TabletDevice_DS1921::channel(int index) const
{
    // Only index 0 exists, and it is the temperature log.
    return index == 0 ? &m_log.temperatures : nullptr;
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
    return &m_log.histogram;
}
const QVector<QPair<double, double>>* TabletDevice_DS1921::histogramBins() const
{
    return &m_log.bins;
}
bool TabletDevice_DS1921::hasAlarmList() const
{
    return true;
}
const QStringList* TabletDevice_DS1921::alarmStamps() const
{
    return &m_log.alarmTable;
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
    return m_registers.comment;
}
