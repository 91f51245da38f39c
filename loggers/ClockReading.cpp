/*
 * Produces the UTC date-and-time digits a logger's clock shows, whether from a count of seconds,
 * from an instant, or as the minute on which a delayed mission takes its first sample.
 */
#include "loggers/ClockReading.h"

#include "core/LoggerTime.h"

namespace ClockReading {

QDateTime fromCount(int epoch, qint64 seconds)
{
    return QDateTime(QDate(epoch, 1, 1), QTime(0, 0), Qt::UTC).addSecs(seconds);
}

QDateTime at(const QDateTime& instant)
{
    return instant.isValid() ? QDateTime::fromSecsSinceEpoch(LoggerTime::clockSeconds(instant), Qt::UTC) : QDateTime();
}

QDateTime firstSampleDue(const QDateTime& clock, int delaySeconds)
{
    if (!clock.isValid())
        return QDateTime();
    // Adding a whole minute and then dropping the seconds lands on the next minute boundary: a
    // clock at 10:00:30 with no delay gives 10:01.
    const QDateTime due = clock.addSecs(delaySeconds + 60);
    return LoggerTime::fromClock(due.date(), QTime(due.time().hour(), due.time().minute()));
}

} // namespace ClockReading
