/*
 * Hands a MissionPreset's values to the device object's next-mission setters in a fixed order:
 * channel mode, temperature resolution and limits, humidity resolution and limits, then sampling
 * interval and rollover. It stops at the first refusal text. Limits in degrees or per cent become
 * threshold positions through thresholdCode and setThresholds. When the logger's current positions
 * cannot make a pair with the asked limit, the device's own next-mission positions are tried.
 * adjustedLimits reads the thresholds stored by applyTo, so it runs after it.
 */
#include "mission/MissionPreset.h"

#include "onewire/TabletDevice.h"

#include <algorithm>
#include <functional>

namespace {

/// The threshold position of a low or high limit `value` in `range`, or `current` (held inside
/// the range) without one.
int thresholdCode(const TabletDevice::Range& range, const std::optional<double>& value, int current, bool low)
{
    // No value, or no conversion, keeps `current`. The clamp's upper bound is raised to rawMin
    // when rawMax lies below it. For example, a range of 0 to 255 turns 300 into 255.
    if (!value || !range.toRaw)
        return std::clamp(current, range.rawMin, std::max(range.rawMin, range.rawMax));
    // The low flag lets the range round the limit toward the inside of the band.
    return range.thresholdCode(*value, low);
}

/// Sets the thresholds asked for; the ones not asked for stay the logger's current ones, or,
/// when those do not make a valid pair (a logger that never had a mission), the device's own.
QString setThresholds(const TabletDevice::Range& range, const std::optional<double>& low,
                      const std::optional<double>& high, const TabletDevice::Thresholds& current,
                      const TabletDevice::Thresholds& fallback,
                      const std::function<QString(const TabletDevice::Thresholds&)>& set)
{
    // First try: the asked limits, with the logger's present positions for the others.
    const QString error
        = set({thresholdCode(range, low, current.low, true), thresholdCode(range, high, current.high, false)});
    // With both limits given, a retry would build the same pair, so the refusal is final.
    if (error.isEmpty() || (low && high))
        return error;
    // Second try with the device's next-mission positions for the limit not asked for.
    return set({thresholdCode(range, low, fallback.low, true), thresholdCode(range, high, fallback.high, false)});
}

/// A stored value with the digits it needs: "23.5", "34.9836".
QString limitText(double value)
{
    // Six significant digits, trailing zeros dropped: 23.5 prints as "23.5".
    return QString::number(value, 'g', 6);
}

} // namespace

QStringList MissionPreset::adjustedLimits(const TabletDevice& device) const
{
    QStringList texts;
    const auto compare = [&texts](const QString& name, const std::optional<double>& asked,
                                  const TabletDevice::Range& range, int code, const QString& unit) {
        // Nothing is compared for a limit not asked for or a range without a back conversion.
        if (!asked || !range.toValue)
            return;
        const double stored = range.thresholdValue(code);
        // Differences under 1e-3 are floating round trip, not an adjustment.
        if (qAbs(stored - *asked) >= 1e-3)
            texts << QStringLiteral("%1 %2 → %3 %4").arg(name, limitText(*asked), limitText(stored), unit);
    };
    if (device.newLogsTemperature()) {
        const TabletDevice::Range& range = device.newTemperatureRange();
        const TabletDevice::Thresholds stored = device.newTemperatureThresholds();
        compare(QStringLiteral("нижний предел температуры"), temperatureLow, range, stored.low, QStringLiteral("°C"));
        compare(QStringLiteral("верхний предел температуры"), temperatureHigh, range, stored.high,
                QStringLiteral("°C"));
    }
    if (device.newLogsHumidity()) {
        const TabletDevice::Range& range = device.newHumidityRange();
        const TabletDevice::Thresholds stored = device.newHumidityThresholds();
        compare(QStringLiteral("нижний предел влажности"), humidityLow, range, stored.low, QStringLiteral("%"));
        compare(QStringLiteral("верхний предел влажности"), humidityHigh, range, stored.high, QStringLiteral("%"));
    }
    // An empty list means every asked limit is held as asked.
    return texts;
}

QString MissionPreset::applyTo(TabletDevice& device) const
{
    // The index is passed to the setter as it stands.
    if (channelMode && !device.channelModeNames().isEmpty())
        device.setNewChannelMode(*channelMode);
    QString error;
    // Resolution and limits are set only when the new mission logs temperature.
    if (device.newLogsTemperature()) {
        if (temperatureHighResolution)
            device.setNewTemperatureHighResolution(*temperatureHighResolution ? 1 : 0);
        error = setThresholds(device.newTemperatureRange(), temperatureLow, temperatureHigh,
                              device.temperatureThresholds(), device.newTemperatureThresholds(),
                              [&device](const auto& pair) { return device.setNewTemperatureThresholds(pair); });
    }
    // A temperature refusal skips humidity, so the first refusal's text is the one returned.
    if (error.isEmpty() && device.newLogsHumidity()) {
        if (humidityHighResolution)
            device.setNewHumidityHighResolution(*humidityHighResolution ? 1 : 0);
        error = setThresholds(device.newHumidityRange(), humidityLow, humidityHigh, device.humidityThresholds(),
                              device.newHumidityThresholds(),
                              [&device](const auto& pair) { return device.setNewHumidityThresholds(pair); });
    }
    if (!error.isEmpty())
        return error;
    // Seconds when the logger counts in seconds that far, else minutes, as the wizard chooses.
    device.setNewSecondsSampling(1);
    // Seconds mode must be on before maxSampleInterval is read, so the limit compared is the
    // seconds-mode one. For example, an interval above it falls back to minutes.
    if (intervalSeconds > device.maxSampleInterval() || device.samplingModeNames().isEmpty())
        device.setNewSecondsSampling(0);
    // The interval is given in seconds either way. The setter's text is the refusal.
    error = device.setNewSampleInterval(intervalSeconds);
    if (!error.isEmpty())
        return error;
    // A missing choice re-applies the device's own rollover. The setter's false return becomes the
    // refusal.
    if (!device.setNewRollover(rollover.value_or(device.newRollover())))
        return QStringLiteral("Выбранный режим буфера не поддерживается данным регистратором");
    return QString();
}
