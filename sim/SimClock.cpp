#include "sim/SimClock.h"

SimClock::SimClock() : virtualClock(false) {}

SimClock::SimClock(const QDateTime& start) : virtualClock(true), virtualMs(start.toMSecsSinceEpoch()) {}

qint64 SimClock::nowMs() const
{
    return virtualClock ? virtualMs : QDateTime::currentMSecsSinceEpoch();
}

QDateTime SimClock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

void SimClock::advanceMs(qint64 ms)
{
    if (virtualClock && ms > 0)
        virtualMs += ms;
}
