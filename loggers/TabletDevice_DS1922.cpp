/*
 * Drives the DS1922/DS1923 through TabletDevice. The model is read from the register pages, first
 * with the blank password and then with the one from the settings, and it sets the layout and
 * defaults that everything else uses. Memory is read into m_image through Ds1922Protocol with the
 * read password. Ds1922Image decodes the comment, the register pages (also kept in
 * m_registerPages) and the channels. Register writes build their bytes from freshly read pages and
 * re-read the pages afterwards; a change missing from the re-read pages is recorded as
 * PasswordRefused. m_passwords decides which password each access sends.
 */
#include "loggers/TabletDevice_DS1922.h"

#include "loggers/BcdClock.h"
#include "loggers/ClockReading.h"
#include "loggers/Ds1922Model.h"
#include "loggers/ImageBytes.h"
#include "loggers/LineRetry.h"
#include "loggers/LoggerTemperatureRanges.h"
#include "loggers/MissionValidation.h"
#include "onewire/TabletDeviceFactory.h"

#include <memory>

using namespace Ds1922Image;
using Source = LoggerPasswords::Source;

namespace {

// Registers the class with the device factory under familyCode.
RegisterTabletDeviceFactory<TabletDevice_DS1922> registerDS1922(TabletDevice_DS1922::familyCode);

// Wait after the clear-memory command, before the mission page is written.
constexpr int clearMemoryMs = 10;

// Interval limits passed to MissionValidation; 982980 s is 16383 minutes, the same count as the
// 16383 limit.
constexpr MissionValidation::IntervalLimits intervalLimits = {1, 16383, 60, 982980};
// Longest delay accepted, in minutes; maxDelay is the same span in seconds.
constexpr int maxDelayMinutes = 16777214;
constexpr int maxDelay = 1006632840;
// Stored for requests beyond the limit. It is 16777215 minutes, which still fits the three delay
// bytes that missionRegisterPage() writes.
constexpr int longestStoredDelay = 1006632900;

// Produces six BCD bytes in the order second, minute, hour, day, month and two-digit year, for the
// clock field of the mission page. For example, 45 seconds becomes the byte 0x45.
QByteArray encodeClock(const QDateTime& time)
{
    QByteArray bytes;
    for (int value : {time.time().second(), time.time().minute(), time.time().hour(), time.date().day(),
                      time.date().month(), time.date().year() % 100})
        bytes.append(char(BcdClock::toBcd(value)));
    return bytes;
}

} // namespace

// ---- Construction and identification ----

TabletDevice_DS1922::TabletDevice_DS1922(const RomCode& rom, OneWireSession* session)
    : TabletDevice(rom, session)
    , m_protocol(*this, m_readContinues, m_readStartTime)
{
    // Channel names and kinds are set before readIdentity(), so they are ready whatever
    // identification yields.
    setUpChannels();
    readIdentity();
}

TabletDevice* TabletDevice_DS1922::create(const RomCode& rom, OneWireSession* session)
{
    // Unlike the DS1921, the ROM's family is checked here. A device that still has no model after
    // its constructor tries identification once more.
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
    auto device = std::make_unique<TabletDevice_DS1922>(rom, nullptr);
    device->loadImage(memoryImage);
    // An image device is returned only when its register pages name a model.
    return device->modelName().isEmpty() ? nullptr : device.release();
}

void TabletDevice_DS1922::loadImage(const QByteArray& memoryImage)
{
    if (memoryImage.size() < imageSize)
        return;
    m_image = memoryImage.left(imageSize);
    // The model is taken from the image's own register pages. Without one nothing is decoded, and
    // m_model stays null.
    if (setModel(modelOf(m_image.mid(registerAddress, registerSize))))
        decode();
}

void TabletDevice_DS1922::setUpChannels()
{
    m_temperature.name = QStringLiteral("Температурные замеры");
    m_temperature.kind = ChannelKind::Temperature;
    m_temperature.hasThresholds = true;
    m_humidity.name = QStringLiteral("Замеры влажности");
    m_humidity.kind = ChannelKind::Humidity;
}

bool TabletDevice_DS1922::setModel(const Ds1922Model* model)
{
    // A null model clears m_model. A known model resets the next mission's channel mode to both
    // channels (mode 0) when it measures humidity, or to temperature only (mode 1). It also resets
    // the thresholds to the 8-bit raw range limits.
    m_model = model;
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
    // With a model already known, a read source is picked if none is set yet, so later reads send
    // the blank password.
    if (m_model) {
        if (m_passwords.readSource() == Source::Unset)
            m_passwords.setReadSource(Source::Blank);
        return true;
    }
    // A protected logger refuses the blank password: then try the one the user entered.
    for (Source source : {Source::Blank, Source::Settings}) {
        m_passwords.setReadSource(source);
        QByteArray pages;
        // The first source whose identification pages give a known model is kept.
        if (m_protocol.readIdentification(m_passwords.readAccess(), &pages) && setModel(modelOf(pages)))
            return true;
    }
    // The source goes back to Unset when neither password yields a model.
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
        // Statistics are recomputed on the emptied channels so they no longer show the old log.
        computeStatistics(*channel);
    }
    m_readContinues = false;
}

bool TabletDevice_DS1922::readNext(bool* finished, int* percent)
{
    // The read password follows each read command; when readAccess() is empty, no password is
    // sent.
    return m_protocol.readNext(m_image, m_passwords.readAccess(), finished, percent);
}

bool TabletDevice_DS1922::isMemoryComplete() const
{
    // True once the image holds imageSize bytes or more.
    return m_image.size() > imageSize - 1;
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
    // The comment and the register pages are read in two CRC-checked blocks. The image is patched
    // only where it already reaches; it is never padded as on the DS1921.
    if (!selectRetry() || !m_protocol.readBlock(commentAddress, commentSize, m_passwords.readAccess(), &comment)
        || !m_protocol.readBlock(registerAddress, registerSize, m_passwords.readAccess(), &pages))
        return false;
    keepRead(commentAddress, comment);
    keepRead(registerAddress, pages);
    m_readStartTime = QDateTime::currentDateTime();
    m_commentText = LoggerComment::decode(comment);
    decodeRegisters(pages);
    return true;
}

// Re-reads the register pages without selecting, because callers have already selected the logger.
// Used after writes to see what the logger really holds.
bool TabletDevice_DS1922::refreshRegisterPages()
{
    QByteArray pages;
    if (!m_protocol.readBlock(registerAddress, registerSize, m_passwords.readAccess(), &pages))
        return false;
    keepRead(registerAddress, pages);
    decodeRegisters(pages);
    return true;
}

// ---- Decoding ----

void TabletDevice_DS1922::decode()
{
    // An image that stops before calibrationAddress is not decoded at all. The log also needs the
    // complete image.
    if (m_image.size() < calibrationAddress)
        return;
    m_commentText = LoggerComment::decode(m_image.mid(commentAddress, commentSize));
    decodeRegisters(m_image.mid(registerAddress, registerSize));
    decodeLog();
}

void TabletDevice_DS1922::decodeRegisters(const QByteArray& pages)
{
    // The raw pages are kept because writeRegisterTail() and missionRegisterPage() build their
    // writes from them.
    m_registerPages = pages;
    m_registers = Ds1922Image::decodeRegisters(pages, m_model);
}

void TabletDevice_DS1922::decodeLog()
{
    m_temperature.values.clear();
    m_humidity.values.clear();
    m_calibrationDamaged = false;
    if (m_model && isMemoryComplete())
        m_calibrationDamaged = !Ds1922Image::decodeLog(m_image, *m_model, m_registers, m_temperature, m_humidity);
}

// ---- Current mission ----

bool TabletDevice_DS1922::isMissionRunning() const
{
    return m_registers.isMissionRunning();
}

QString TabletDevice_DS1922::missionStateText() const
{
    if (!isMissionRunning())
        return QStringLiteral("Миссия остановлена");
    // A running mission with a stamp is sampling. Without a stamp it is waiting, either for its
    // delay to run out or, with no delay, for a threshold.
    if (m_registers.missionStamp.isValid())
        return QStringLiteral("Идёт выпонение миссии");
    return m_registers.delay > 0 ? QStringLiteral("Ожидание задержки") : QStringLiteral("Ожидание достижения порога");
}

QDateTime TabletDevice_DS1922::missionStartTime() const
{
    if (m_registers.missionStamp.isValid())
        return m_registers.missionStamp;
    return isMissionRunning() && m_registers.delay > 0
        ? ClockReading::firstSampleDue(m_registers.clockReading, m_registers.delay)
        : QDateTime();
}

QDateTime TabletDevice_DS1922::missionEndTime() const
{
    if (isMissionRunning())
        return QDateTime();
    const QDateTime start = missionStartTime();
    // The end comes from missionStartTime(), so a stopped mission without a stamp has both an
    // invalid start and an invalid end.
    return m_registers.missionSamples > 0 ? start.addSecs(qint64(m_registers.missionSamples - 1) * m_registers.interval)
                                          : start;
}

bool TabletDevice_DS1922::logsTemperature() const
{
    return m_registers.logsTemperature();
}

bool TabletDevice_DS1922::logsHumidity() const
{
    return m_registers.logsHumidity();
}

const TabletDevice::Range& TabletDevice_DS1922::temperatureRange() const
{
    if (!m_model)
        return TabletDevice::temperatureRange();
    return Ds1922Image::temperatureRange(*m_model, m_registers.temperature16Bit());
}

const TabletDevice::Range& TabletDevice_DS1922::newTemperatureRange() const
{
    if (!m_model)
        return TabletDevice::newTemperatureRange();
    return Ds1922Image::temperatureRange(*m_model, m_nextTemperature16Bit);
}

const TabletDevice::Range& TabletDevice_DS1922::humidityRange() const
{
    if (!m_model || !m_model->hasHumidity)
        return TabletDevice::humidityRange();
    return Ds1922Image::humidityRange(m_registers.humidity16Bit());
}

const TabletDevice::Range& TabletDevice_DS1922::newHumidityRange() const
{
    if (!m_model || !m_model->hasHumidity)
        return TabletDevice::newHumidityRange();
    return Ds1922Image::humidityRange(m_nextHumidity16Bit);
}

double TabletDevice_DS1922::currentTemperature() const
{
    // The current reading is converted with the 16-bit table, whatever resolution the mission
    // uses; without a model it is 0.
    return m_model ? convert(m_model->temperature16Bit, m_registers.latestTemperature) : 0.0;
}

double TabletDevice_DS1922::currentHumidity() const
{
    return m_model && m_model->hasHumidity ? convert(Ds1922Model::humidity16Bit(), m_registers.latestHumidity) : 0.0;
}

bool TabletDevice_DS1922::temperatureHighAlarm() const
{
    return m_registers.alarmStatus & temperatureHighFlag;
}
bool TabletDevice_DS1922::temperatureLowAlarm() const
{
    return m_registers.alarmStatus & temperatureLowFlag;
}
bool TabletDevice_DS1922::humidityHighAlarm() const
{
    return m_registers.alarmStatus & humidityHighFlag;
}
bool TabletDevice_DS1922::humidityLowAlarm() const
{
    return m_registers.alarmStatus & humidityLowFlag;
}

int TabletDevice_DS1922::logCapacity() const
{
    return m_registers.logCapacity();
}

int TabletDevice_DS1922::newLogCapacity() const
{
    return capacity(m_nextChannelMode, m_nextTemperature16Bit, m_nextHumidity16Bit);
}

bool TabletDevice_DS1922::isLogOverflowed() const
{
    // Overflow means more samples were taken than the capacity the current registers give.
    return m_registers.missionSamples > logCapacity();
}

bool TabletDevice_DS1922::isRollover() const
{
    return m_registers.isRollover();
}

bool TabletDevice_DS1922::isClockStopped() const
{
    return m_registers.isClockStopped();
}

int TabletDevice_DS1922::channelCount() const
{
    // There are two channels only when both quantities are logged; a humidity-only mission puts
    // humidity at index 0.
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
    return m_registers.isPasswordEnabled();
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
    // The static list is built once with the 8-bit and 16-bit humidity steps; loggers without
    // humidity get the base list.
    return m_model && m_model->hasHumidity ? names : TabletDevice::humidityResolutionNames();
}

const QStringList& TabletDevice_DS1922::channelModeNames() const
{
    static const QStringList names = {QStringLiteral("Температура и влажность"), QStringLiteral("Только температура"),
                                      QStringLiteral("Только влажность")};
    // Indexes into this list are the channel modes: 0 for both, 1 for temperature only, 2 for
    // humidity only.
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
    // Switching between seconds and minutes sampling converts the stored interval to fit the new
    // mode.
    if (seconds != m_nextSecondsSampling)
        m_nextInterval = MissionValidation::intervalInMode(m_nextInterval, seconds, intervalLimits);
    m_nextSecondsSampling = seconds;
}

void TabletDevice_DS1922::setNewChannelMode(int index)
{
    // Out-of-range indices are ignored: valid indices are 0..2 with humidity, and the base list's
    // range otherwise.
    if (index >= 0 && index < channelModeNames().size())
        m_nextChannelMode = index;
}

QString TabletDevice_DS1922::setNewTemperatureThresholds(const Thresholds& thresholds)
{
    // Checked against the temperature range for the next mission's resolution.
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
    // Humidity thresholds are always checked against the 8-bit humidity range.
    return MissionValidation::checkThresholds(Ds1922Model::humidity8Bit(), thresholds, messages,
                                              &m_nextHumidityThresholds);
}

int TabletDevice_DS1922::maxSampleInterval() const
{
    // The maximum follows the next mission's sampling mode.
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
    // For example, 150 s is 2 minutes and stores 180 s. A negative value stores 60 s, and a value
    // beyond maxDelay stores the longest delay; both of these cases also return the message below.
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
    // The stored delay already includes the added minute, so nothing more is added here, unlike on
    // the DS1921.
    return base.addSecs(m_nextStartDelay);
}

QDateTime TabletDevice_DS1922::newMissionEndTime() const
{
    // The end assumes the log fills: the capacity for the next channel mode and resolutions, times
    // the next interval.
    return newMissionStartTime().addSecs(qint64(newLogCapacity()) * m_nextInterval);
}

// ---- Passwords ----

void TabletDevice_DS1922::setPasswords(const QString& readPassword, const QString& fullPassword)
{
    // Only stored for the next mission; startMission() writes them.
    m_passwords.setNext(readPassword, fullPassword);
}

bool TabletDevice_DS1922::attachSettingsPasswords()
{
    // Full-access writes now send the password from the settings.
    m_passwords.setFullSource(Source::Settings);
    return true;
}

// ---- Writing ----

bool TabletDevice_DS1922::writeMemory(int address, const QByteArray& bytes)
{
    // Every memory write sends the full-access password.
    return m_protocol.writeMemory(address, bytes, m_passwords.fullAccess());
}

bool TabletDevice_DS1922::writeRegisterTail(int address)
{
    // The chip copies the scratchpad only when it was written up to the end of its page
    // [DS2422 p.27]: the bytes after the changed ones go back as they were read.
    const int offset = address - registerAddress;
    // For example, offset 18 on 32-byte pages gives a pageEnd of 32, so bytes 18..31 of
    // m_registerPages are written.
    const int pageEnd = (offset / pageSize + 1) * pageSize;
    return writeMemory(address, m_registerPages.mid(offset, pageEnd - offset));
}

bool TabletDevice_DS1922::sendPasswordCommand(quint8 command)
{
    return m_protocol.command(command, m_passwords.fullAccess());
}

bool TabletDevice_DS1922::stopRunningMission()
{
    // The chip answers no command: a stop the line carried that left the mission running was
    // refused.
    return LineRetry::run(*this, LineRetry::Pause::AfterEachFailure, [this] {
        return sendPasswordCommand(Ds1922Protocol::stopMission) && refreshRegisterPages()
            && (!isMissionRunning() || setFailure(DeviceFailure::PasswordRefused));
    });
}

bool TabletDevice_DS1922::stopMission()
{
    // Nothing is sent when no mission runs.
    if (!isMissionRunning())
        return true;
    return selectRetry() && stopRunningMission();
}

bool TabletDevice_DS1922::setClockStopped(bool stop)
{
    if (isClockStopped() == stop)
        return true;
    // Fresh pages are read first, so the tail written back holds the logger's current bytes.
    if (!selectRetry() || !refreshRegisterPages())
        return false;
    if (stop && isMissionRunning() && !stopRunningMission())
        return false;
    // Only the oscillator bit changes. The re-read afterwards either confirms the new state or
    // records PasswordRefused.
    const quint8 control = quint8(m_registerPages.at(clockControlOffset));
    m_registerPages[clockControlOffset] = char(stop ? control & ~oscillatorBit : control | oscillatorBit);
    return writeRegisterTail(registerAddress + clockControlOffset) && refreshRegisterPages()
        && (isClockStopped() == stop || setFailure(DeviceFailure::PasswordRefused));
}

QByteArray TabletDevice_DS1922::missionRegisterPage() const
{
    // Built from the first register page as last read; fields not set below keep their read
    // values.
    QByteArray page = m_registerPages.left(pageSize);
    const QDateTime clock
        = ClockReading::at(m_nextClockSetTime.isValid() ? m_nextClockSetTime : QDateTime::currentDateTime());
    page.replace(clockOffset, 6, encodeClock(clock));
    // The rate is in seconds in seconds mode and in minutes otherwise: 600 s in minute mode writes
    // 10.
    ImageBytes::putLittle(page, rateOffset, 2, quint32(m_nextSecondsSampling ? m_nextInterval : m_nextInterval / 60));

    quint8 control = quint8(page.at(missionControlOffset));
    // The mode bits are cleared and set anew, and start-on-alarm stays cleared.
    control &= ~(startOnAlarmBit | rolloverBit | temperature16Bit | humidity16Bit | logTemperatureBit | logHumidityBit);
    control |= m_nextRollover ? rolloverBit : 0;
    control |= m_nextTemperature16Bit ? temperature16Bit : 0;
    control |= m_nextHumidity16Bit ? humidity16Bit : 0;
    // Thresholds and alarm enables are written only for the channels the next mission logs.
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
    // The clock control byte is replaced whole: oscillator on, plus the seconds bit for seconds
    // sampling.
    page[clockControlOffset] = char(oscillatorBit | (m_nextSecondsSampling ? secondsBit : 0));
    // Three bytes of whole minutes: a stored 180 s delay writes 3.
    ImageBytes::putLittle(page, startDelayOffset, 3, quint32(m_nextStartDelay / 60));
    return page;
}

bool TabletDevice_DS1922::startMission()
{
    // The page layout and the defaults depend on the model, so nothing is sent without one.
    if (!m_model)
        return setFailure(DeviceFailure::NoDevice);
    if (!selectRetry() || !refreshRegisterPages())
        return false;
    // A running mission is stopped before anything is changed.
    if (isMissionRunning() && !stopRunningMission())
        return false;
    if (isClockStopped()) {
        // The oscillator is started with its own tail write before the mission page goes out.
        m_registerPages[clockControlOffset] = char(quint8(m_registerPages.at(clockControlOffset)) | oscillatorBit);
        if (!writeRegisterTail(registerAddress + clockControlOffset))
            return false;
    }
    if (!m_registers.isMemoryCleared()) {
        // Memory is cleared only when the registers report it not cleared, and the short wait
        // follows the command.
        if (!sendPasswordCommand(Ds1922Protocol::clearMemory))
            return false;
        waitMs(clearMemoryMs);
    }

    // Register page 1 in one write: clock, interval, thresholds, alarm enables, controls, delay.
    if (!writeMemory(registerAddress, missionRegisterPage()))
        return false;

    // Password control and both passwords go in one write, with the unused rest of the page.
    QByteArray passwordPage(1, char(m_passwords.nextProtects() ? passwordsEnabled : 0x00));
    // The page holds the enable byte, then the read and full passwords, then zeros up to
    // registerSize.
    passwordPage += m_passwords.nextRead() + m_passwords.nextFull() + QByteArray(registerSize - passwordsEnd, char(0));
    if (!writeMemory(registerAddress + passwordControlOffset, passwordPage))
        return false;
    // Overwrite the scratchpad so the passwords cannot be read back from it.
    QByteArray filler;
    // The filler holds the bytes 0, 1, 2 up to pageSize - 1 and is written at address 0.
    for (int i = 0; i < pageSize; ++i)
        filler.append(char(i));
    if (!m_protocol.writeScratchpad(0x0000, filler))
        return false;

    // Both sources switch to the new passwords before the start command, so the command and the
    // re-read both use them.
    m_passwords.setReadSource(Source::NextMission);
    m_passwords.setFullSource(Source::NextMission);
    // A start the line carried that left no mission running was refused.
    const bool started = sendPasswordCommand(Ds1922Protocol::startMission) && refreshRegisterPages()
        && ((isMissionRunning() && !m_registers.isMemoryCleared()) || setFailure(DeviceFailure::PasswordRefused));
    if (started)
        decode();
    // Runs whether or not the start worked.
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
    // Padded with zeros to the full comment area, so no old bytes remain after the terminator.
    bytes.append(QByteArray(commentSize - bytes.size(), char(0)));
    if (!selectRetry() || !writeMemory(commentAddress, bytes))
        return isPasswordEnabled() ? QStringLiteral("Ошибка: Возможно защищено паролем")
                                   : QStringLiteral("Ошибка записи комментария");
    m_commentText = decoded;
    // The image copy is patched only when the image is complete.
    if (isMemoryComplete())
        m_image.replace(commentAddress, bytes.size(), bytes);
    return QString();
}
