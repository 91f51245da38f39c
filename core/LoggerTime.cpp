#include "core/LoggerTime.h"

#include <limits>

namespace LoggerTime {

namespace {

constexpr qint64 secondsPerDay = 86400;
// 2000-01-01 00:00 in seconds since 1970.
constexpr qint64 seconds1970To2000 = 946684800;

qint64 floorSeconds(qint64 ms)
{
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

} // namespace

QDateTime fromClock(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    const qint64 readingMs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const qint64 reading = floorSeconds(readingMs);
    LocalClock zone;
    // The offsets a day before and a day after cover any one change around the reading.
    const int before = zone.offsetAt(reading - secondsPerDay);
    const int after = zone.offsetAt(reading + secondsPerDay);
    const auto fits = [&](int offset) { return zone.offsetAt(reading - offset) == offset; };
    // Repeated hour: both fit and the earlier offset wins; skipped hour: neither fits and the
    // offset before the change is kept.
    const int offset = fits(before) || !fits(after) ? before : after;
    return QDateTime::fromMSecsSinceEpoch(readingMs - qint64(offset) * 1000, Qt::LocalTime);
}

QDateTime fromClock(const QDateTime& reading)
{
    return reading.isValid() ? fromClock(reading.date(), reading.time()) : QDateTime();
}

QDateTime fromClockSeconds(qint64 clockSeconds)
{
    const QDateTime reading = QDateTime::fromSecsSinceEpoch(clockSeconds, Qt::UTC);
    return fromClock(reading.date(), reading.time());
}

qint64 clockSeconds(const QDateTime& instant)
{
    const qint64 utc = instant.toSecsSinceEpoch();
    return utc + LocalClock().offsetAt(utc);
}

LocalClock::LocalClock()
    : m_zone(QTimeZone::systemTimeZone())
{ }

int LocalClock::offsetAt(qint64 utcSeconds)
{
    if (utcSeconds >= m_validFrom && utcSeconds < m_validUntil)
        return m_offset;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
    // The offset comes from the same source as every local time the toolkit shows; the zone's
    // transitions only say how long it holds.
    m_offset = at.toLocalTime().offsetFromUtc();
    m_validFrom = m_validUntil = utcSeconds;
    if (m_zone.isValid()) {
        const QTimeZone::OffsetData previous = m_zone.previousTransition(at.addSecs(1));
        const QTimeZone::OffsetData next = m_zone.nextTransition(at);
        m_validFrom = previous.atUtc.isValid() ? previous.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        m_validUntil = next.atUtc.isValid() ? next.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        if (m_zone.offsetFromUtc(at) != m_offset)
            m_validFrom = m_validUntil = utcSeconds;
    }
    return m_offset;
}

qint64 LocalClock::secondsSince2000(qint64 utcSeconds)
{
    return utcSeconds + offsetAt(utcSeconds) - seconds1970To2000;
}

qint64 LocalClock::secondsSince2000(const QDateTime& start, qint64 elapsedSeconds)
{
    return secondsSince2000(start.toSecsSinceEpoch() + elapsedSeconds);
}

} // namespace LoggerTime
