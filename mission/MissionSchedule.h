#pragma once

#include <QDateTime>
#include <QString>

/// The wizard's arithmetic on times, apart from its widgets.
namespace MissionSchedule {

/// Days, hours, minutes and seconds as seconds, capped at the largest int.
int intervalSeconds(int days, int hours, int minutes, int seconds);

/// How long a full log lasts, as days, hours and whole minutes.
struct Duration
{
    qint64 days = 0;
    int hours = 0;
    int minutes = 0;
};
Duration logDuration(qint64 intervalSeconds, int capacity);

/// When a mission started now would take its first sample: the chosen start when it lies more
/// than a minute ahead, else one minute from now.
QDateTime firstSampleTime(const QDateTime& deviceNow, const QDateTime& chosenStart);

/// A delayed start checked against the logger's time and its longest delay.
enum class DelayCheck { Accepted, TooLate, InThePast };
DelayCheck checkDelayedStart(const QDateTime& start, const QDateTime& deviceNow, int maxStartDelaySeconds);
/// The message for a start beyond the longest delay.
QString tooLateText(const QDateTime& deviceNow, int maxStartDelaySeconds);

} // namespace MissionSchedule
