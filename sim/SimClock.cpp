/*
 * Reads either the computer's clock or a virtual millisecond count that only advanceMs moves, and
 * converts between line instants and a logger clock's digits through LoggerTime.
 */
#include "sim/SimClock.h"

#include "core/LoggerTime.h"

SimClock::SimClock()
    : m_virtualClock(false)
{ }

SimClock::SimClock(const QDateTime& start)
    : m_virtualClock(true)
    , m_virtualMs(start.toMSecsSinceEpoch())
{ }

qint64 SimClock::nowMs() const
{
    return m_virtualClock ? m_virtualMs : QDateTime::currentMSecsSinceEpoch();
}

QDateTime SimClock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

void SimClock::advanceMs(qint64 ms)
{
    // Zero or negative steps are dropped, so a virtual clock never runs backwards.
    if (m_virtualClock && ms > 0)
        m_virtualMs += ms;
}

qint64 SimClock::localDigitsMs(qint64 lineMs)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(lineMs, Qt::UTC);
    return lineMs + (LoggerTime::clockSeconds(at) - at.toSecsSinceEpoch()) * 1000;
}

QDateTime SimClock::instantOfDigits(qint64 digitsMs)
{
    return LoggerTime::fromClock(QDateTime::fromMSecsSinceEpoch(digitsMs, Qt::UTC));
}
