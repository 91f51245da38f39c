#pragma once

#include "onewire/TabletDevice.h"

#include <QString>
#include <QStringList>

/// Checks of the next mission's settings that several logger models share. Each check stores a
/// corrected value and returns the message for the user, or an empty text when the input is
/// accepted as it is.
namespace MissionValidation {

struct ThresholdMessages
{
    QString lowOutOfRange;
    QString highOutOfRange;
    QString lowNotBelowHigh;
};

/// The temperature threshold messages of the DS1922/DS1923 and DS1925.
const ThresholdMessages& temperatureMessages();

/// Both codes clamped into [rawMin, rawMax] of `range`; equal codes give {rawMin, rawMax}, others
/// are put in order. Messages: low out of range, else high out of range, else low ≥ high.
QString checkThresholds(const TabletDevice::Range& range, const TabletDevice::Thresholds& requested,
                        const ThresholdMessages& messages, TabletDevice::Thresholds* stored);

/// Sample interval limits in seconds, per sampling mode.
struct IntervalLimits
{
    int secondsMinimum;
    int secondsMaximum;
    int minutesMinimum;
    int minutesMaximum;
};

/// With seconds sampling: clamped into the seconds limits, message "[min..max] секунд". With
/// minutes sampling: clamped into the minutes limits and rounded down to whole minutes, message
/// "[min..max] минут" in minutes, else the message about seconds when not whole minutes.
QString checkSampleInterval(int requested, bool secondsSampling, const IntervalLimits& limits, int* stored);

/// The interval brought into the limits of a newly chosen sampling mode.
int intervalInMode(int interval, bool secondsSampling, const IntervalLimits& limits);

/// Whole minutes (truncated): 0 for a negative request, at most `maximumMinutes`; message
/// "[0..maximumMinutes] минут" when the request lies outside.
QString checkStartDelay(int requested, int maximumMinutes, int* stored);

/// "Минутная дискретизация измерений", "Секундная дискретизация измерений".
const QStringList& samplingModeNames();

} // namespace MissionValidation
