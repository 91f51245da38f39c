/*
 * Checks the next mission's thresholds, sample interval and start delay, each writing a corrected
 * value through its out pointer before choosing the first message that applies. Intervals and
 * delays are in seconds, and minute sampling and the delay store only whole minutes. The names
 * list gives the sampling mode texts, minutes first.
 */
#include "loggers/MissionValidation.h"

#include <algorithm>

namespace MissionValidation {

const ThresholdMessages& temperatureMessages()
{
    static const ThresholdMessages messages = {
        QStringLiteral("Нижний температурный порог за пределами измерения"),
        QStringLiteral("Верхний температурный порог за пределами измерения"),
        QStringLiteral("Нижний температурный порог должен быть меньше верхнего порога"),
    };
    return messages;
}

QString checkThresholds(const TabletDevice::Range& range, const TabletDevice::Thresholds& requested,
                        const ThresholdMessages& messages, TabletDevice::Thresholds* stored)
{
    const auto inRange = [&](int code) { return code >= range.rawMin && code <= range.rawMax; };
    const int low = std::clamp(requested.low, range.rawMin, range.rawMax);
    const int high = std::clamp(requested.high, range.rawMin, range.rawMax);
    // The stored pair is written even when a message is returned: range 0..252 with {10, 300}
    // stores {10, 252} and reports highOutOfRange; equal codes reset to the whole range.
    if (low == high)
        *stored = {range.rawMin, range.rawMax};
    else
        *stored = {std::min(low, high), std::max(low, high)};

    if (!inRange(requested.low))
        return messages.lowOutOfRange;
    if (!inRange(requested.high))
        return messages.highOutOfRange;
    if (requested.low >= requested.high)
        return messages.lowNotBelowHigh;
    return QString();
}

QString checkSampleInterval(int requested, bool secondsSampling, const IntervalLimits& limits, int* stored)
{
    if (secondsSampling) {
        *stored = std::clamp(requested, limits.secondsMinimum, limits.secondsMaximum);
        if (requested < limits.secondsMinimum || requested > limits.secondsMaximum)
            return QStringLiteral("Интервал измерений должен быть в промежуте [%1..%2] секунд")
                .arg(limits.secondsMinimum)
                .arg(limits.secondsMaximum);
        return QString();
    }
    *stored = std::clamp(requested, limits.minutesMinimum, limits.minutesMaximum) / 60 * 60;
    if (requested < limits.minutesMinimum || requested > limits.minutesMaximum)
        return QStringLiteral("Интервал измерений должен быть в промежуте [%1..%2] минут")
            .arg(limits.minutesMinimum / 60)
            .arg(limits.minutesMaximum / 60);
    if (requested % 60 != 0)
        return QStringLiteral("Интервал измерений не должен содержать секунды");
    return QString();
}

int intervalInMode(int interval, bool secondsSampling, const IntervalLimits& limits)
{
    // Clamps only, with no rounding to whole minutes, so a minutes-mode value may still hold
    // seconds until it is checked.
    return secondsSampling ? std::clamp(interval, limits.secondsMinimum, limits.secondsMaximum)
                           : std::clamp(interval, limits.minutesMinimum, limits.minutesMaximum);
}

QString checkStartDelay(int requested, int maximumMinutes, int* stored)
{
    // Division truncates toward zero: with a maximum of 100, 125 stores 120 with no message, while
    // −30 stores 0 and 6030 stores 6000, both with the message.
    const int minutes = requested / 60;
    *stored = minutes < 0 ? 0 : std::min(minutes, maximumMinutes) * 60;
    if (requested < 0 || requested > maximumMinutes * 60)
        return QStringLiteral("Задержка запуска миссии должна быть в промежутке [0..%1] минут").arg(maximumMinutes);
    return QString();
}

const QStringList& samplingModeNames()
{
    static const QStringList names = {
        QStringLiteral("Минутная дискретизация измерений"),
        QStringLiteral("Секундная дискретизация измерений"),
    };
    return names;
}

} // namespace MissionValidation
