#pragma once

#include <QDateTime>
#include <QtGlobal>

/// What a logger's clock shows: its date and time digits, kept as a UTC date and time so that
/// arithmetic on them never meets a change of offset. LoggerTime::fromClock turns a reading into
/// an instant; everything measured from there on is elapsed time.
namespace ClockReading {

/// The reading of a clock that counts seconds from `epoch` (00:00 on 1 January of that year).
QDateTime fromCount(int epoch, qint64 seconds);
/// The reading of a clock set to local time at `instant`.
QDateTime at(const QDateTime& instant);
/// When a mission counting down its start delay on a clock that shows `clock` takes its first
/// sample: on the minute after the delay has run out, read as the clock will stamp it.
QDateTime firstSampleDue(const QDateTime& clock, int delaySeconds);

} // namespace ClockReading
