#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <QtGlobal>

/// A logger's clock holds a local date and time without a zone. This is the one place that turns
/// such a reading into an instant and back, for the models, the files and every output:
/// - a reading is local time of the computer's zone on the date it shows;
/// - a time skipped by a spring-forward change is read with the offset in force just before the
///   change, a time repeated by a fall-back change with the earlier (first) offset;
/// - samples lie whole intervals of elapsed time apart, so a series crosses a change without a jump;
/// - every instant is shown in local time with the offset in force at that instant.
namespace LoggerTime {

/// The instant a clock reading of `date` and `time` stands for; invalid for an invalid date or time.
QDateTime fromClock(const QDate& date, const QTime& time);
/// The same, for a reading kept as the date and time of a QDateTime; only they count. Keep
/// readings in Qt::UTC: a local QDateTime in the skipped hour is already invalid.
QDateTime fromClock(const QDateTime& reading);
/// The instant of a clock that counts seconds from 1970-01-01 00:00 local time.
QDateTime fromClockSeconds(qint64 clockSeconds);
/// What a clock set to local time shows at `instant`, as seconds from 1970-01-01 00:00 local time
/// (a real clock then counts elapsed seconds from there).
qint64 clockSeconds(const QDateTime& instant);

/// Local time of many instants, quick enough for long sample series: the zone's offset is looked
/// up once for each stretch between two changes.
class LocalClock
{
public:
    LocalClock();

    /// Offset from UTC in seconds in force at `utcSeconds` (seconds since 1970, UTC).
    int offsetAt(qint64 utcSeconds);
    /// Local time at `utcSeconds` as seconds since 2000-01-01 00:00 (how VTDateTime counts).
    qint64 secondsSince2000(qint64 utcSeconds);
    /// Local time of the instant `elapsedSeconds` after `start`, counted as `secondsSince2000`.
    qint64 secondsSince2000(const QDateTime& start, qint64 elapsedSeconds);

private:
    QTimeZone m_zone;
    qint64 m_validFrom = 1;
    qint64 m_validUntil = 0;
    int m_offset = 0;
};

} // namespace LoggerTime
