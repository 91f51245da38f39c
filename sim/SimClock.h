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

    /// What a logger's clock set to local time at `lineMs` shows then, as milliseconds since
    /// 1970-01-01 00:00 of its digits. From there a chip's clock counts elapsed time, so after a
    /// change of offset it runs an hour apart from the computer's, as a real one does.
    static qint64 localDigitsMs(qint64 lineMs);
    /// The instant a logger's clock showing `digitsMs` stands for (LoggerTime::fromClock).
    static QDateTime instantOfDigits(qint64 digitsMs);

private:
    bool m_virtualClock;
    qint64 m_virtualMs = 0;
};
