/*
 * Drives a DS1925 temperature logger over a 1-Wire session, or decodes one from a stored memory
 * image. readNext builds m_image page by page. decode and decodeRegisters turn it into
 * m_registers, the comment and the temperature channel. The new-mission setters fill m_next, and
 * startMission writes it as a register page together with the password block before issuing the
 * start command. Every write or command first selects the logger, uses the full-access password
 * and refreshes the affected image bytes or registers afterwards. writeComment handles user memory
 * as flash, clearing and rewriting it when the new bytes need bits set back.
 */
#include "loggers/TabletDevice_DS1925.h"

#include <QDebug>

#include "loggers/ImageBytes.h"
#include "loggers/LineRetry.h"
#include "loggers/LoggerComment.h"
#include "loggers/LoggerTemperatureRanges.h"
#include "loggers/MissionValidation.h"
#include "onewire/TabletDeviceFactory.h"

#include <algorithm>
#include <memory>

using namespace Ds1925Image;

namespace {

// Registers the class with the device factory under this family code.
RegisterTabletDeviceFactory<TabletDevice_DS1925> registerDS1925(TabletDevice_DS1925::familyCode);

// User memory spans 0x000 to 0x1FF. writeComment reads it whole and may rewrite it after clearing.
constexpr int userMemoryEnd = 0x200;
// This 32-byte block is read back with the comment page after a write, and its image copy is
// refreshed as well.
constexpr int commentCheckAddress = 0x0060;
// While the image is shorter than this, each readNext call restamps m_readStartTime.
constexpr int readStartBytes = 513;

// Power pulses: the mission commands get the long pulse, clearing the log the time the chip
// maker's software gives it, the other commands the chip's standard times.
constexpr int missionPulseMs = 515;
constexpr int clearLogPulseMs = 1500;
constexpr int clearUserPulseMs = 15;
constexpr int voltagePulseMs = 15;
// The select byte goes before the full password in the clear-memory command: 01h clears the log
// and 00h clears user memory.
constexpr quint8 clearLogSelect = 0x01;
constexpr quint8 clearUserSelect = 0x00;

// Passed to MissionValidation for interval checks. maxSampleInterval picks secondsMaximum or
// minutesMaximum by the sampling mode, and the constructor's default interval is minutesMinimum.
const MissionValidation::IntervalLimits intervalLimits = {180, 16383, 180, 982980};
// The start delay is written as a 3-byte minute count. This value fits below 2^24 = 16777216, and
// maxStartDelay turns it into seconds.
constexpr int maxDelayMinutes = 16777214;

} // namespace

// Rejects ROM codes that are not 8 bytes or belong to another family. The constructor has already
// tried readIdentity, so the second call is only a retry when no names were set. The device is
// returned even if it stays unidentified.
TabletDevice* TabletDevice_DS1925::create(const RomCode& rom, OneWireSession* session)
{
    if (rom.size() != 8 || rom.at(0) != familyCode)
        return nullptr;
    auto* device = new TabletDevice_DS1925(rom, session);
    if (device->modelName().isEmpty())
        device->readIdentity();
    return device;
}

// With no session, names are set only once decodeRegisters succeeds. An image too short to reach
// the registers therefore yields nullptr, and unique_ptr deletes the object.
TabletDevice* TabletDevice_DS1925::create(const RomCode& rom, const QByteArray& memoryImage)
{
    if (rom.size() != 8 || rom.at(0) != familyCode)
        return nullptr;
    auto device = std::make_unique<TabletDevice_DS1925>(rom, nullptr);
    device->loadImage(memoryImage);
    return device->modelName().isEmpty() ? nullptr : device.release();
}

// Extra bytes beyond the required size are dropped before decoding, so m_image never holds more
// than the format uses.
void TabletDevice_DS1925::loadImage(const QByteArray& memoryImage)
{
    const int required = requiredSize(memoryImage);
    if (memoryImage.size() < required)
        return;
    m_image = memoryImage.left(required);
    decode();
}

// Next-mission defaults are thresholds spanning the full raw low-resolution range and the minimum
// minute interval.
TabletDevice_DS1925::TabletDevice_DS1925(const RomCode& rom, OneWireSession* session)
    : TabletDevice(rom, session)
    , m_protocol(*this)
{
    m_next.thresholds = {range(false).rawMin, range(false).rawMax};
    m_next.interval = intervalLimits.minutesMinimum;
    m_temperature.name = QStringLiteral("Температурные замеры");
    m_temperature.kind = ChannelKind::Temperature;
    m_temperature.hasThresholds = true;
    readIdentity();
}

void TabletDevice_DS1925::setNames()
{
    m_familyText = QStringLiteral("VI-5 (%1)").arg(QStringLiteral("DS1925"));
    m_modelText = QStringLiteral("VA-5V (%1)").arg(QStringLiteral("DS1925L-F5"));
}

// Without a session nothing can be read. If names are already set, only an Unset read source is
// turned into Blank. Otherwise Blank and then Settings are tried, and the source that worked is
// kept. If both fail, the source goes back to Unset.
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
        if (m_protocol.readIdentification(m_passwords.readAccess(), &page)) {
            setNames();
            return true;
        }
    }
    m_passwords.setReadSource(LoggerPasswords::Source::Unset);
    return false;
}

// Statistics are recomputed on the emptied channel. Clearing m_readContinues makes the next
// readNext select and start a fresh read.
void TabletDevice_DS1925::clearData()
{
    m_image.clear();
    m_temperature.values.clear();
    computeStatistics(m_temperature);
    m_readContinues = false;
}

// finished reports completeness before this call reads anything, so the call after the last page
// is the one that returns true. Percent is size × 100 / required, capped at 100 and computed in 64
// bits; for example, 300 of 1200 bytes gives 25.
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
        // The lambda returns whether a page was added. Any failed attempt truncates back to the
        // size it started from, so partial pages never stay in the image.
        const bool done = LineRetry::run(*this, LineRetry::Pause::AfterEachFailure, [this] {
            const int sizeBefore = m_image.size();
            // The log is read in its own 64-byte pages: a read of 32-byte pages ends before it.
            // A read that another operation interrupted is not continued either.
            if (m_readContinues
                && ((!m_protocol.readsLogPages() && m_protocol.nextAddress() >= logStart)
                    || m_protocol.nextAddress() != m_image.size()))
                m_readContinues = false;
            if (m_readContinues)
                m_readContinues = m_protocol.readPage(m_image);
            else
                m_readContinues = (select() || m_protocol.lineFailed())
                    && m_protocol.startRead(m_image.size(), m_passwords.readAccess()) && m_protocol.readPage(m_image);
            if (!m_readContinues)
                m_image.truncate(sizeBefore);
            return m_readContinues;
        });
        if (!done) {
            // The address is the image size in hex, which is where the failed read would have
            // continued.
            qWarning().noquote() << QStringLiteral("Warning: TabletDevice_DS1925::readNext: 0x%1 failed;")
                                        .arg(m_image.size(), 5, 16, QLatin1Char('0'))
                                 << m_protocol.failureText();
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

// The comment page and the register block are read separately and patched into the image at their
// addresses. Log bytes already in the image are left untouched.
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

// The log decoding takes m_registers as input, so the registers must be decoded first.
void TabletDevice_DS1925::decode()
{
    decodeRegisters();
    Ds1925Image::decodeLog(m_image, m_registers, m_temperature);
}

// Stops before setNames when the register bytes are missing. create(rom, image) relies on this to
// detect a short image.
void TabletDevice_DS1925::decodeRegisters()
{
    if (m_image.size() < registersEnd)
        return;
    setNames();
    m_registers = Ds1925Image::decodeRegisters(m_image);
    m_commentText = LoggerComment::decode(m_image.mid(LoggerComment::address, commentSize));
}

// Only the full-access source is switched to the settings store. The read source keeps whatever
// readIdentity found.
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

// An invalid time makes the next mission use the current time instead, in both newMissionStartTime
// and registerPageForMission.
bool TabletDevice_DS1925::setClockSetTime(const QDateTime& time)
{
    m_clockSet = time;
    return true;
}

const QStringList& TabletDevice_DS1925::samplingModeNames() const
{
    return MissionValidation::samplingModeNames();
}

// The pending interval is converted into the new mode. The early return keeps a repeated call from
// converting it twice.
void TabletDevice_DS1925::setNewSecondsSampling(int mode)
{
    const bool seconds = mode != 0;
    if (seconds == m_next.secondsSampling)
        return;
    m_next.secondsSampling = seconds;
    m_next.interval = MissionValidation::intervalInMode(m_next.interval, seconds, intervalLimits);
}

// With start-on-alarm, the mission counts as running once the mission stamp is valid. Otherwise it
// must also be past the start delay. For example, a stamp of 10:00 with a 600 s delay shows
// waiting at a clock of 10:05 and running at 10:11.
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

// Empty while a mission runs. With zero samples or no start, the start time is returned. Otherwise
// the time of the last sample is returned; for example, 5 samples at 600 s end 2400 s after the
// start.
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
    return range(m_registers.highResolution);
}

const TabletDevice::Range& TabletDevice_DS1925::newTemperatureRange() const
{
    return range(m_next.highResolution);
}

// The latest code is always converted with the high-resolution range, whatever resolution the
// mission used.
double TabletDevice_DS1925::currentTemperature() const
{
    return range(true).toValue(m_registers.latestCode);
}

// Checked against the range of the resolution chosen for the next mission, so resolution should be
// set before thresholds.
QString TabletDevice_DS1925::setNewTemperatureThresholds(const Thresholds& thresholds)
{
    return MissionValidation::checkThresholds(newTemperatureRange(), thresholds,
                                              MissionValidation::temperatureMessages(), &m_next.thresholds);
}

// Capacity depends on the pending resolution, and newMissionEndTime builds on it.
int TabletDevice_DS1925::newLogCapacity() const
{
    return capacity(m_next.highResolution);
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

// The clock-set time, or now if none is set, plus the pending start delay.
QDateTime TabletDevice_DS1925::newMissionStartTime() const
{
    return (m_clockSet.isValid() ? m_clockSet : QDateTime::currentDateTime()).addSecs(m_next.startDelay);
}

// Assumes the log fills completely; for example, a capacity of 1000 at 600 s ends 600000 s after
// the start.
QDateTime TabletDevice_DS1925::newMissionEndTime() const
{
    return newMissionStartTime().addSecs(qint64(newLogCapacity()) * m_next.interval);
}

int TabletDevice_DS1925::maxCommentLength() const
{
    return LoggerComment::maxLength;
}

// Starts from the register bytes in the image and patches the clock, rate, thresholds, control
// bytes and delay. In minutes mode, a 600 s interval is written as 10. The delay is stored in
// whole minutes, so 90 s becomes 1. startMission checks the image size before calling this.
QByteArray TabletDevice_DS1925::registerPageForMission() const
{
    QByteArray page = m_image.mid(registerPage, 32);
    ImageBytes::putLittle(page, clockAddress - registerPage, 4,
                          encodeTime(m_clockSet.isValid() ? m_clockSet : QDateTime::currentDateTime()));
    const int rate = m_next.secondsSampling ? m_next.interval : m_next.interval / 60;
    ImageBytes::putLittle(page, rateAddress - registerPage, 2, quint32(rate));
    page[lowThresholdAddress - registerPage] = char(m_next.thresholds.low);
    page[lowThresholdAddress + 1 - registerPage] = char(m_next.thresholds.high);
    // Both alarms on; the clock running; logging temperature, not waiting for an alarm.
    page[alarmEnableAddress - registerPage] = char(lowAlarmBit | highAlarmBit);
    page[clockControlAddress - registerPage] = char(oscillatorBit | (m_next.secondsSampling ? secondsBit : 0));
    page[missionControlAddress - registerPage]
        = char(logTemperatureBit | (m_next.highResolution ? highResolutionBit : 0));
    ImageBytes::putLittle(page, startDelayAddress - registerPage, 3, quint32(m_next.startDelay / 60));
    return page;
}

// Rereads the register block into the image and decodes it, so m_registers reflects what the
// logger now holds.
bool TabletDevice_DS1925::readRegisterPageInto()
{
    QByteArray page;
    if (!m_protocol.readBlock(registerPage, registersEnd - registerPage, m_passwords.readAccess(), &page))
        return false;
    m_image.replace(registerPage, page.size(), page);
    decodeRegisters();
    return true;
}

// The order matters: stop any running mission, clear the log unless it is already clear, write the
// register page and the password block, then start. The start command and the reread use the next
// mission's passwords. settleAfterStart runs whether or not the start succeeded.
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

// The stop command's own result is ignored. Success is judged by rereading the registers and
// finding the mission no longer running.
bool TabletDevice_DS1925::stopMission()
{
    if (!m_registers.missionRunning)
        return true;
    if (!selectRetry())
        return false;
    m_protocol.command(Ds1925Protocol::stopMission, m_passwords.fullAccess(), missionPulseMs);
    return readRegisterPageInto() && !m_registers.missionRunning;
}

// Nothing is sent when the oscillator already matches. Stopping the clock first stops a running
// mission. The seconds bit is kept, and the image byte is updated so a later decode agrees.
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

// Refused during a mission. The raw reading is divided by 1024; for example, 3072 gives 3.0.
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

// When passwords are enabled, the failure is attributed to protection. Otherwise it is attributed
// to memory damage.
QString TabletDevice_DS1925::failedCommentWrite() const
{
    return m_registers.passwordEnabled ? QStringLiteral("Ошибка: Возможно защищено паролем")
                                       : QStringLiteral("Ошибка записи комментария\nВозможно память повреждена");
}

bool TabletDevice_DS1925::writeUserPage(int address, const QByteArray& page)
{
    return m_protocol.writeMemory(address, page, m_passwords.fullAccess());
}

// Requires the image to cover user memory. Identical text returns success without touching the
// logger. The result is verified by reading the page back, and only the bytes read back go into
// the image and the comment text.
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
    // A byte can be programmed only if the stored byte already has every bit the new byte needs.
    // For example, stored F0h accepts 30h, but 0Fh gives 00h and forces a clear.
    for (int i = 0; i < 32; ++i)
        programmable &= (quint8(stored[i]) & quint8(page[i])) == quint8(page[i]);
    if (!programmable) {
        if (!m_protocol.command(Ds1925Protocol::clearMemory,
                                QByteArray(1, char(clearUserSelect)) + m_passwords.fullAccess(), clearUserPulseMs))
            return failedCommentWrite();
        // After clearing, every non-blank page except the comment page is written back from the
        // copy read before the clear.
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
