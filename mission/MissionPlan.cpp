/*
 * Turns a MissionPlan's choices into the device object's next-mission settings, one step at a time
 * in the wizard's page order, and reports each step's refusal. check dispatches on Step and writes
 * into the device as it checks, so later steps see what earlier ones stored. Limit steps convert
 * degrees or per cent into threshold positions through setLimits and thresholdCode. Start and
 * interval steps go through checkStart and checkInterval, which do nothing on a logger whose log
 * is not valid. apply runs every step, and adjustedLimitsText reads the thresholds the limit steps
 * stored, so it belongs after them.
 */
#include "mission/MissionPlan.h"

#include "mission/MissionPasswordRule.h"
#include "mission/MissionSchedule.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace {

using Thresholds = TabletDevice::Thresholds;

/// The threshold position of a low or high limit `value` in `range`, or `current` (held inside
/// the range) without one.
int thresholdCode(const TabletDevice::Range& range, const std::optional<double>& value, int current, bool low)
{
    // Without a value, or without a conversion in the range, the current position is kept but
    // clamped. The std::max keeps the clamp's upper bound from falling below rawMin when the range
    // is inverted. For example, rawMin 0, rawMax 255 and current 300 give 255.
    if (!value || !range.toRaw)
        return std::clamp(current, range.rawMin, std::max(range.rawMin, range.rawMax));
    // The low flag tells the range which end of the band the value is, so the conversion can round
    // it inward.
    return range.thresholdCode(*value, low);
}

/// Sets the limits asked for; the ones not asked for stay the logger's current ones, or, when
/// those do not make a valid pair (a logger that never had a mission), the device's own.
QString setLimits(const MissionPlan::Limits& limits, const TabletDevice::Range& range, const Thresholds& current,
                  const Thresholds& fallback, const std::function<QString(const Thresholds&)>& set)
{
    // Positions from the scroll bars win outright, and low and high are not looked at.
    if (limits.positions)
        return set(*limits.positions);
    // First try: the asked limits, with the logger's current positions filling in the ones not
    // asked for.
    const QString error = set(
        {thresholdCode(range, limits.low, current.low, true), thresholdCode(range, limits.high, current.high, false)});
    // When both limits were asked for, a retry would build the same pair, so the refusal stands.
    if (error.isEmpty() || (limits.low && limits.high))
        return error;
    // Retry with the device's own next-mission positions for the missing limit. For example, a low
    // limit of 2 °C with a current high position below it is refused, and the fallback high is
    // tried instead.
    return set({thresholdCode(range, limits.low, fallback.low, true),
                thresholdCode(range, limits.high, fallback.high, false)});
}

/// A stored value with the digits it needs: "23.5", "34.9836".
QString limitText(double value)
{
    // Six significant digits in 'g' form drop trailing zeros. 23.5 prints as "23.5" and 34.98361
    // as "34.9836".
    return QString::number(value, 'g', 6);
}

} // namespace

// Seconds sampling is left switched on even when the answer is false. A caller that falls back to
// minutes must switch it off, as checkInterval does.
bool MissionPlan::countsInSeconds(TabletDevice& device, int interval)
{
    device.setNewSecondsSampling(1);
    // The maximum is read after switching to seconds, so it is the seconds-mode limit. A logger
    // with no sampling mode names never counts in seconds.
    return interval <= device.maxSampleInterval() && !device.samplingModeNames().isEmpty();
}

MissionPlan::Verdict MissionPlan::check(Step step, TabletDevice& device, const QDateTime& now) const
{
    switch (step) {
    case Channels: {
        // The refusal does not end the step. The resolutions below are still stored.
        QString refusal;
        // A logger without channel modes logs temperature; its resolution is still chosen.
        if (channelMode && device.channelModeNames().isEmpty()) {
            if (*channelMode != TabletDevice::ChannelMode::Temperature)
                refusal = QStringLiteral("Регистратор измеряет только температуру");
        } else if (channelMode) {
            device.setNewChannelMode(int(*channelMode));
        }
        // Asked after the channel mode was stored above, so only a quantity the chosen mode logs
        // gets a resolution.
        if (temperatureHighResolution && device.newLogsTemperature())
            device.setNewTemperatureHighResolution(*temperatureHighResolution ? 1 : 0);
        if (humidityHighResolution && device.newLogsHumidity())
            device.setNewHumidityHighResolution(*humidityHighResolution ? 1 : 0);
        return {refusal};
    }
    case TemperatureLimits:
        // A mission that logs no temperature makes this step taken with nothing stored.
        if (!device.newLogsTemperature())
            return {};
        // The current positions come from the logger's present mission, and the fallback comes
        // from the device's next-mission settings.
        return {setLimits(temperature, device.newTemperatureRange(), device.temperatureThresholds(),
                          device.newTemperatureThresholds(),
                          [&device](const Thresholds& pair) { return device.setNewTemperatureThresholds(pair); })};
    case HumidityLimits:
        if (!device.newLogsHumidity())
            return {};
        return {setLimits(humidity, device.newHumidityRange(), device.humidityThresholds(),
                          device.newHumidityThresholds(),
                          [&device](const Thresholds& pair) { return device.setNewHumidityThresholds(pair); })};
    case Start:
        return checkStart(device, now);
    case Interval:
        return {checkInterval(device)};
    case Rollover:
        // A missing choice re-applies the device's own rollover. A false return from the setter
        // becomes the refusal.
        if (device.isLogValid() && !device.setNewRollover(rollover.value_or(device.newRollover())))
            return {QStringLiteral("Выбранный режим буфера не поддерживается данным регистратором")};
        return {};
    case Comment:
        // Only the length is checked here. The text itself is written by the mission writer.
        if (writer.comment && device.isWritable() && writer.comment->size() > device.maxCommentLength())
            return {QStringLiteral("Максимально допустимый размер комментария: %1").arg(device.maxCommentLength())};
        return {};
    case FullPassword:
        // Without a second entry, there is nothing to compare, and the step is taken.
        return {fullPasswordAgain ? missionPasswordError(writer.fullPassword, *fullPasswordAgain) : QString()};
    case ReadPassword:
        return {readPasswordAgain ? missionPasswordError(writer.readPassword, *readPasswordAgain) : QString()};
    case StepCount:
        break;
    }
    return {};
}

MissionPlan::Verdict MissionPlan::checkStart(TabletDevice& device, const QDateTime& now) const
{
    // A logger without a valid log gets no start settings checked.
    if (!device.isLogValid())
        return {};
    if (writer.delayMinutes)
        return {device.setNewStartDelay(int(std::min<qint64>(qint64(*writer.delayMinutes) * 60, INT_MAX)))};
    if (writer.startImmediately)
        return {};
    // The logger's time at `now`, by the same rule the writer uses when it starts the mission.
    const QDateTime deviceNow = MissionWriter::deviceNow(device, writer.syncClock, writer.utcOffsetHours, now);
    switch (MissionSchedule::checkDelayedStart(writer.start, deviceNow, device.maxStartDelay())) {
    case MissionSchedule::DelayCheck::TooLate:
        return {MissionSchedule::tooLateText(deviceNow, device.maxStartDelay())};
    case MissionSchedule::DelayCheck::InThePast:
        // Marked askable, so the wizard asks instead of stopping.
        return {QStringLiteral("Дата отложенного запуска не может быть меньше текущей даты."), true};
    case MissionSchedule::DelayCheck::Accepted:
        break;
    }
    return {};
}

QString MissionPlan::checkInterval(TabletDevice& device) const
{
    if (!device.isLogValid())
        return QString();
    // Minutes are used when seconds cannot count this interval. countsInSeconds left seconds
    // switched on, so they are switched off here.
    if (!countsInSeconds(device, intervalSeconds))
        device.setNewSecondsSampling(0);
    return device.setNewSampleInterval(intervalSeconds);
}

QStringList MissionPlan::apply(TabletDevice& device, const QDateTime& now, Stop stop) const
{
    QStringList refusals;
    // Steps run in enum order, Channels through ReadPassword.
    for (int step = 0; step < StepCount; ++step) {
        const Verdict verdict = check(Step(step), device, now);
        if (verdict.taken())
            continue;
        refusals << verdict.refusal;
        // With Never, every refusal is collected. Taken steps add nothing.
        if (stop == AtFirstRefusal)
            break;
    }
    return refusals;
}

QString MissionPlan::adjustedLimitsText(const TabletDevice& device) const
{
    QStringList texts;
    const auto compare = [&texts](const QString& name, const std::optional<double>& asked,
                                  const TabletDevice::Range& range, int code, const QString& unit) {
        // Limits not asked for, or a range that cannot convert back, are not compared.
        if (!asked || !range.toValue)
            return;
        const double stored = range.thresholdValue(code);
        // The 1e-3 tolerance keeps floating round-trip noise out. For example, asked 23.4 and
        // stored 23.5 gives "… 23.4 → 23.5 °C".
        if (qAbs(stored - *asked) >= 1e-3)
            texts << QStringLiteral("%1 %2 → %3 %4").arg(name, limitText(*asked), limitText(stored), unit);
    };
    if (device.newLogsTemperature()) {
        const TabletDevice::Range& range = device.newTemperatureRange();
        const Thresholds stored = device.newTemperatureThresholds();
        compare(QStringLiteral("нижний предел температуры"), temperature.low, range, stored.low, QStringLiteral("°C"));
        compare(QStringLiteral("верхний предел температуры"), temperature.high, range, stored.high,
                QStringLiteral("°C"));
    }
    if (device.newLogsHumidity()) {
        const TabletDevice::Range& range = device.newHumidityRange();
        const Thresholds stored = device.newHumidityThresholds();
        compare(QStringLiteral("нижний предел влажности"), humidity.low, range, stored.low, QStringLiteral("%"));
        compare(QStringLiteral("верхний предел влажности"), humidity.high, range, stored.high, QStringLiteral("%"));
    }
    // Empty when every asked limit is held as asked.
    if (texts.isEmpty())
        return QString();
    return QStringLiteral("пределы тревоги округлены внутрь диапазона до шага регистратора: ")
        + texts.join(QStringLiteral(", "));
}
