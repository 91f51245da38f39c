/*
 * Gives every logger model a shared base. Each optional query has a default answer of false, zero,
 * empty or null, so a model overrides only what its chip supports. Range turns alarm limits into
 * codes the logger can hold. The line operations call the TM adapter through the session's handle
 * and state. Every failing line call goes through lineFailed(), which records the adapter's own
 * status when it has one and the caller's cause otherwise. The remaining static helpers need no
 * session: password bytes, CRCs and channel statistics.
 */
#include "onewire/TabletDevice.h"

#include "core/Crc16.h"
#include "core/SettingsSource.h"
#include "line/OneWireCrc.h"
#include "line/RecordingAdapter.h"
#include "onewire/OneWireLog.h"
#include "onewire/OneWireSession.h"
#include "onewire/TMDriver.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTextCodec>
#include <QThread>

#include <algorithm>

namespace {

// One shared default Range, built on first use and alive until exit, so the accessors can return
// it by reference without a member of their own.
const TabletDevice::Range& defaultRange()
{
    static const TabletDevice::Range range;
    return range;
}

// The same pattern for the empty name lists returned by the list accessors.
const QStringList& emptyList()
{
    static const QStringList list;
    return list;
}

// selectRetry() pauses after every failed attempt, the last one included, so a logger that never
// answers costs eight select() calls plus 800 ms of waiting.
constexpr int selectAttempts = 8;
constexpr int selectRetryPauseMs = 100;

} // namespace

// A missing conversion is only logged. Calling thresholdValue() or thresholdCode() on such a range
// calls an empty std::function, which throws std::bad_function_call.
TabletDevice::Range::Range(ConvertToValue toValue, ConvertToRaw toRaw, double min, double max, double step, bool clamp,
                           int rawMin, int rawMax, int thresholdShift)
    : toValue(std::move(toValue))
    , toRaw(std::move(toRaw))
    , min(min)
    , max(max)
    , step(step)
    , clamp(clamp)
    , rawMin(rawMin)
    , rawMax(rawMax)
    , thresholdShift(thresholdShift)
{
    if (!this->toValue || !this->toRaw)
        qCWarning(kvOneWire).noquote() << "ProgError: TabletDevice::Range: func_convert is nullptr";
}

// Threshold codes are coarser than raw codes. With thresholdShift 3, code 5 is raw 40, and the
// result is toValue(40).
double TabletDevice::Range::thresholdValue(int code) const
{
    return toValue(code * (1 << thresholdShift));
}

int TabletDevice::Range::thresholdCode(double value, bool low) const
{
    // Codes are few (8 bits) and their values rise with them; a thousandth of a unit absorbs the
    // rounding of a value that one of them holds exactly.
    constexpr double tolerance = 1e-3;
    // The truncating conversion and the shift only give a first guess; the loops below move it to
    // the exact code.
    int code = toRaw(value) >> thresholdShift;
    // An out-of-range code is returned unadjusted, so that the setter can see it and refuse it.
    if (code < rawMin || code > rawMax)
        return code;
    if (low) {
        // The first loop walks down while the code below still reaches the limit. The second then
        // walks up past codes that fall short. The result is the lowest code at or above the
        // limit.
        while (code > rawMin && thresholdValue(code - 1) >= value - tolerance)
            --code;
        while (code < rawMax && thresholdValue(code) < value - tolerance)
            ++code;
    } else {
        // This mirrors the low case: the result is the highest code at or below the limit.
        while (code < rawMax && thresholdValue(code + 1) <= value + tolerance)
            ++code;
        while (code > rawMin && thresholdValue(code) > value + tolerance)
            --code;
    }
    return code;
}

TabletDevice::TabletDevice(const RomCode& rom, OneWireSession* session)
    : rom(rom)
    , session(session)
{ }

TabletDevice::~TabletDevice() = default;

// From here through isSnapshot() the defaults describe a logger without the feature. They return
// false, 0, 0.0, empty lists, the shared default Range, default Thresholds, null pointers or
// invalid QDateTimes. The setters change nothing.
bool TabletDevice::isDevice() const
{
    return false;
}
bool TabletDevice::readIdentity()
{
    return false;
}
void TabletDevice::clearData()
{ }
// Leaves *finished and *percent unwritten.
bool TabletDevice::readNext(bool*, int*)
{
    return false;
}
bool TabletDevice::readRegisters()
{
    return false;
}
void TabletDevice::decode()
{ }
bool TabletDevice::isMemoryComplete() const
{
    return false;
}
// m_readStartTime stays a null QDateTime until a model sets it when a memory read starts.
QDateTime TabletDevice::readTime() const
{
    return m_readStartTime;
}
bool TabletDevice::attachSettingsPasswords()
{
    return false;
}
const QStringList& TabletDevice::samplingModeNames() const
{
    return emptyList();
}
bool TabletDevice::newSecondsSampling() const
{
    return false;
}
void TabletDevice::setNewSecondsSampling(int)
{ }
bool TabletDevice::logsTemperature() const
{
    return false;
}
bool TabletDevice::newLogsTemperature() const
{
    return false;
}
const QStringList& TabletDevice::temperatureResolutionNames() const
{
    return emptyList();
}
bool TabletDevice::newTemperatureHighResolution() const
{
    return false;
}
void TabletDevice::setNewTemperatureHighResolution(int)
{ }
const TabletDevice::Range& TabletDevice::temperatureRange() const
{
    return defaultRange();
}
const TabletDevice::Range& TabletDevice::newTemperatureRange() const
{
    return defaultRange();
}
double TabletDevice::currentTemperature() const
{
    return 0.0;
}
bool TabletDevice::temperatureHighAlarm() const
{
    return false;
}
bool TabletDevice::temperatureLowAlarm() const
{
    return false;
}
TabletDevice::Thresholds TabletDevice::temperatureThresholds() const
{
    return Thresholds();
}
TabletDevice::Thresholds TabletDevice::newTemperatureThresholds() const
{
    return Thresholds();
}
QString TabletDevice::setNewTemperatureThresholds(const Thresholds&)
{
    return QString();
}
bool TabletDevice::logsHumidity() const
{
    return false;
}
bool TabletDevice::newLogsHumidity() const
{
    return false;
}
const QStringList& TabletDevice::humidityResolutionNames() const
{
    return emptyList();
}
bool TabletDevice::newHumidityHighResolution() const
{
    return false;
}
void TabletDevice::setNewHumidityHighResolution(int)
{ }
const TabletDevice::Range& TabletDevice::humidityRange() const
{
    return defaultRange();
}
const TabletDevice::Range& TabletDevice::newHumidityRange() const
{
    return defaultRange();
}
double TabletDevice::currentHumidity() const
{
    return 0.0;
}
bool TabletDevice::humidityHighAlarm() const
{
    return false;
}
bool TabletDevice::humidityLowAlarm() const
{
    return false;
}
TabletDevice::Thresholds TabletDevice::humidityThresholds() const
{
    return Thresholds();
}
TabletDevice::Thresholds TabletDevice::newHumidityThresholds() const
{
    return Thresholds();
}
QString TabletDevice::setNewHumidityThresholds(const Thresholds&)
{
    return QString();
}
bool TabletDevice::isLogValid() const
{
    return false;
}
bool TabletDevice::isCalibrationDamaged() const
{
    return false;
}

// A static function, so every page and report shows the same text without needing a device.
QString TabletDevice::calibrationDamagedText()
{
    return QStringLiteral("Калибровочные данные повреждены, поправка не применена");
}
const QStringList& TabletDevice::channelModeNames() const
{
    return emptyList();
}
int TabletDevice::newChannelMode() const
{
    return 0;
}
void TabletDevice::setNewChannelMode(int)
{ }
bool TabletDevice::isLogOverflowed() const
{
    return false;
}
int TabletDevice::logCapacity() const
{
    return 0;
}
int TabletDevice::newLogCapacity() const
{
    return 0;
}
int TabletDevice::missionSampleCount() const
{
    return 0;
}
int TabletDevice::deviceSampleCount() const
{
    return 0;
}
int TabletDevice::sampleInterval() const
{
    return 0;
}
int TabletDevice::maxSampleInterval() const
{
    return 0;
}
int TabletDevice::newSampleInterval() const
{
    return 0;
}
QString TabletDevice::setNewSampleInterval(int)
{
    return QString();
}
int TabletDevice::startDelay() const
{
    return 0;
}
int TabletDevice::maxStartDelay() const
{
    return 0;
}
int TabletDevice::newStartDelay() const
{
    return 0;
}
QString TabletDevice::setNewStartDelay(int)
{
    return QString();
}
bool TabletDevice::isRollover() const
{
    return false;
}
bool TabletDevice::newRollover() const
{
    return false;
}
bool TabletDevice::setNewRollover(bool)
{
    return false;
}
QDateTime TabletDevice::firstSampleTime() const
{
    return QDateTime();
}
QDateTime TabletDevice::lastSampleTime() const
{
    return QDateTime();
}
QDateTime TabletDevice::newMissionStartTime() const
{
    return QDateTime();
}
QDateTime TabletDevice::newMissionEndTime() const
{
    return QDateTime();
}
bool TabletDevice::canStopClock() const
{
    return false;
}
bool TabletDevice::isClockStopped() const
{
    return false;
}
bool TabletDevice::setClockStopped(bool)
{
    return false;
}
bool TabletDevice::hasStatistics() const
{
    return false;
}
QDateTime TabletDevice::logStartTime() const
{
    return QDateTime();
}
int TabletDevice::logInterval() const
{
    return 0;
}
int TabletDevice::channelCount() const
{
    return 0;
}
// Null for every index, matching channelCount() of 0.
const TabletDevice::Channel* TabletDevice::channel(int) const
{
    return nullptr;
}
bool TabletDevice::hasHistogram() const
{
    return false;
}
QString TabletDevice::histogramName() const
{
    return QString();
}
int TabletDevice::histogramKind() const
{
    return 0;
}
const QVector<double>* TabletDevice::histogram() const
{
    return nullptr;
}
const QVector<QPair<double, double>>* TabletDevice::histogramBins() const
{
    return nullptr;
}
bool TabletDevice::hasAlarmList() const
{
    return false;
}
const QStringList* TabletDevice::alarmStamps() const
{
    return nullptr;
}
bool TabletDevice::isWritable() const
{
    return false;
}
int TabletDevice::maxCommentLength() const
{
    return 0;
}
QString TabletDevice::comment() const
{
    return QString();
}
QString TabletDevice::writeComment(const QString&)
{
    return QString();
}
bool TabletDevice::supportsPasswords() const
{
    return false;
}
bool TabletDevice::isPasswordEnabled() const
{
    return false;
}
bool TabletDevice::usesSettingsPasswords() const
{
    return false;
}
void TabletDevice::setPasswords(const QString&, const QString&)
{ }
bool TabletDevice::canReadVoltage() const
{
    return false;
}
double TabletDevice::readVoltage(QString*)
{
    return 0.0;
}
bool TabletDevice::isSnapshot() const
{
    return false;
}

// The steps run in a fixed order: session present, session still valid, current ROM written, then
// a verifying access. Each failure goes through lineFailed(), so a status from the adapter
// replaces the cause named here.
bool TabletDevice::select()
{
    if (!session) {
        qCWarning(kvOneWire).noquote() << "Warning: TabletDevice::select: session nullptr;";
        return lineFailed(DeviceFailure::NoDevice);
    }
    // The session check comes before any use of its handle by the later calls.
    if (TMValidSession(session->handle) <= 0) {
        qCDebug(kvOneWire).noquote() << "Warning: TabletDevice::select: session invalid;";
        return lineFailed(DeviceFailure::AdapterGone);
    }
    // Word 0 is the non-zero family code, so this sets the current ROM.
    RomCode words = rom;
    // The size check guards the eight words passed by pointer. TMRom gets a copy, so whatever it
    // does with the buffer leaves `rom` as it was.
    if (words.size() != 8 || TMRom(session->handle, &session->state, words.data()) <= 0) {
        qCDebug(kvOneWire).noquote() << "Warning: TabletDevice::select: write self ROM fail;";
        return lineFailed(DeviceFailure::LineFault);
    }
    if (TMStrongAccess(session->handle, &session->state) <= 0) {
        qCDebug(kvOneWire).noquote() << "Warning: TabletDevice::select: StrongAccess fail;"
                                     << session->lineStatusText();
        return lineFailed(DeviceFailure::NoDevice);
    }
    return true;
}

// Once the adapter is gone, further attempts are skipped. lastFailure() keeps the cause recorded
// by the last select().
bool TabletDevice::selectRetry()
{
    for (int attempt = 0; attempt < selectAttempts; ++attempt) {
        if (select())
            return true;
        if (isAdapterGone())
            break;
        waitMs(selectRetryPauseMs);
    }
    return false;
}

// Unlike select(), this does not check the session's validity first. It relies on the reset answer
// instead.
bool TabletDevice::reselect()
{
    if (!session) {
        qCWarning(kvOneWire).noquote() << "Warning: TabletDevice::reselect: session nullptr;";
        return lineFailed(DeviceFailure::NoDevice);
    }
    const qint16 reset = TMTouchReset(session->handle);
    // Both presence answers count as success, including the one that also signals an alarm.
    if (reset != TMResetPresence && reset != TMResetAlarmPresence) {
        qCDebug(kvOneWire).noquote() << "Warning: TabletDevice::reselect: reset fail;" << session->lineStatusText();
        return lineFailed(DeviceFailure::NoDevice);
    }
    if (TMOverAccess(session->handle, &session->state) <= 0) {
        qCDebug(kvOneWire).noquote() << "Warning: TabletDevice::reselect: select fail;" << session->lineStatusText();
        return lineFailed(DeviceFailure::NoDevice);
    }
    return true;
}

bool TabletDevice::touchByte(quint8 byte, quint8& out)
{
    // A null session yields -1, so it takes the same failure path as a line error. On failure
    // `out` is left unwritten.
    const qint16 read = session ? TMTouchByte(session->handle, byte) : qint16(-1);
    if (read < 0)
        return lineFailed(DeviceFailure::LineFault);
    out = quint8(read);
    return true;
}

bool TabletDevice::touchBlock(const QByteArray& bytes, QByteArray& read)
{
    // Short-circuiting means lineFailed() runs only when the call fails. Its false then becomes
    // the result.
    return (session && TMTouchBlock(session->handle, bytes, &read) > 0) || lineFailed(DeviceFailure::LineFault);
}

bool TabletDevice::writeBlock(const QByteArray& bytes)
{
    // Used for commands whose read-back carries nothing; the echoed bytes are discarded.
    QByteArray ignored;
    return touchBlock(bytes, ignored);
}

QString TabletDevice::lineStatusText() const
{
    return session ? session->lineStatusText() : QStringLiteral("no session");
}

bool TabletDevice::lineFailed(DeviceFailure otherwise)
{
    // The adapter is asked only for a session with a positive handle. In every other case, and
    // when the adapter reports Ok, `otherwise` is recorded.
    const OneWireAdapter::Status status
        = session && session->handle > 0 ? TMLastStatus(session->handle) : OneWireAdapter::Status::Ok;
    // For example, a failed search on a healthy adapter records NoDevice. The same search on an
    // adapter that reports a fault records the cause mapped from that fault.
    m_lastFailure = status == OneWireAdapter::Status::Ok ? otherwise : deviceFailureOf(status);
    return false;
}

bool TabletDevice::isAdapterGone() const
{
    return session && session->isAdapterGone();
}

bool TabletDevice::writeByte(quint8 byte)
{
    quint8 ignored = 0;
    return touchByte(byte, ignored);
}

bool TabletDevice::setStrongPullup(int level)
{
    // Success here is any non-negative answer, while touchBlock() needs a positive one. The level
    // is primed to switch after the next byte, so the caller must send that byte next.
    return (session && TMOneWireLevel(session->handle, 0, qint16(level), TMPrimeAfterNextByte) >= 0)
        || lineFailed(DeviceFailure::LineFault);
}

void TabletDevice::waitMs(int ms)
{
    // A session line that reports the wait as done needs no sleep. Otherwise, and with no session,
    // the thread sleeps. Zero or negative durations do neither.
    if (session && TMWaitMs(session->handle, ms) > 0)
        return;
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

bool TabletDevice::isBlank(const QByteArray& bytes)
{
    // all_of is true for an empty range, so an empty array counts as blank.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) == 0xFF; });
}

QByteArray TabletDevice::passwordBytes(const QString& text)
{
    // Eight 0xFF bytes match the all-ones pattern isBlank() tests for.
    if (text.isEmpty())
        return QByteArray(8, char(0xFF));
    // Example: "abc" encodes to three bytes, and five 0x00 bytes are appended. Text that encodes
    // to more than eight bytes is cut to eight, so no padding is added.
    QByteArray bytes = QTextCodec::codecForName("Windows-1251")->fromUnicode(text).left(8);
    bytes.append(QByteArray(8 - bytes.size(), '\0'));
    // A line transcript must never show a password.
    RecordingAdapter::rememberSecret(bytes);
    return bytes;
}

QString TabletDevice::romString() const
{
    // The settings flag decides the word order each time this is called, so the text follows a
    // settings change.
    return Rom::toText(rom, SettingsSource::current().romShowsFamily());
}

quint8 TabletDevice::crc8(const QByteArray& bytes)
{
    return OneWireCrc::crc8(bytes);
}

quint16 TabletDevice::crc16(const QByteArray& bytes, quint16 seed)
{
    // The global function is named explicitly. Unqualified, the name would find this member and
    // call itself.
    return ::crc16(bytes, seed);
}

void TabletDevice::computeStatistics(Channel& channel)
{
    // Every output is reset first, so a channel with no values ends with all zeros.
    channel.minimum = channel.maximum = channel.average = 0.0;
    channel.lowViolations = channel.highViolations = 0;
    channel.longestLowRun = channel.longestHighRun = 0;
    channel.totalLowRun = channel.totalHighRun = 0;
    const QVector<double>& values = channel.values;
    if (values.isEmpty())
        return;

    channel.minimum = channel.maximum = values.first();
    double sum = 0.0;
    int lowRun = 0;
    int highRun = 0;
    // Closing a run counts it as one violation, adds its length to the total and raises the
    // longest run if needed. A zero-length run changes nothing.
    auto closeRun = [](int& run, int& longest, int& violations, int& total) {
        if (run > 0) {
            longest = std::max(longest, run);
            ++violations;
            total += run;
            run = 0;
        }
    };
    for (double v : values) {
        sum += v;
        channel.minimum = std::min(channel.minimum, v);
        channel.maximum = std::max(channel.maximum, v);
        // Limits are inclusive: a sample equal to a threshold counts as a violation. Example with
        // low threshold 2: values 1, 5, 1, 1, 5 give two low violations, longest run 2, total 3.
        if (v <= channel.lowThreshold)
            ++lowRun;
        else
            closeRun(lowRun, channel.longestLowRun, channel.lowViolations, channel.totalLowRun);
        if (v >= channel.highThreshold)
            ++highRun;
        else
            closeRun(highRun, channel.longestHighRun, channel.highViolations, channel.totalHighRun);
    }
    // Runs still open at the last sample are closed here; without these calls they would be lost.
    closeRun(lowRun, channel.longestLowRun, channel.lowViolations, channel.totalLowRun);
    closeRun(highRun, channel.longestHighRun, channel.highViolations, channel.totalHighRun);
    channel.average = sum / values.size();

    // A run can span at most the intervals the log covers.
    const int intervals = values.size() - 1;
    // Example: three samples all below the low threshold form a run of 3, capped to 2 intervals. A
    // single sample caps every run to 0 while its violation count stays 1.
    for (int* run : {&channel.longestLowRun, &channel.longestHighRun, &channel.totalLowRun, &channel.totalHighRun})
        *run = std::min(*run, intervals);
}
