#pragma once

#include <QDateTime>
#include <QtGlobal>

/// Time source of a simulated line: either the computer's clock, or a virtual one that only
/// moves when a test (or a wait on the line) moves it, so missions need no real time.
class SimClock
{
public:
    /// A clock on the computer's time.
    SimClock();
    /// A virtual clock standing at `start`.
    explicit SimClock(const QDateTime& start);

    bool isVirtual() const { return m_virtualClock; }
    /// Milliseconds since the Unix epoch, UTC.
    qint64 nowMs() const;
    QDateTime now() const;
    /// Moves a virtual clock forward; a computer clock ignores it.
    void advanceMs(qint64 ms);

private:
    bool m_virtualClock;
    qint64 m_virtualMs = 0;
};
