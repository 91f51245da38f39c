/*
 * Converts between binary-coded decimal register bytes and integers, decodes hours registers in
 * either 12- or 24-hour mode, and assembles clock digits into a UTC QDateTime that is invalid when
 * any digit is out of range.
 */
#include "loggers/BcdClock.h"

namespace BcdClock {

int fromBcd(quint8 value)
{
    // The high nibble holds the tens and the low nibble the units, so 0x59 gives 5 * 10 + 9 = 59.
    return (value >> 4) * 10 + (value & 0x0F);
}

quint8 toBcd(int value)
{
    return quint8(((value / 10) << 4) | (value % 10));
}

int decodeHours(quint8 value)
{
    if (!(value & 0x40))
        return fromBcd(value & 0x3F);
    // Example in 12-hour mode: 0x72 has digits 12 with the PM bit set, so 12 + 12 = 24, which
    // wraps to 12; 0x52 (12 AM) gives 12, which wraps to 0.
    int hours = fromBcd(value & 0x1F) + ((value & 0x20) ? 12 : 0);
    if (hours == 12 || hours == 24)
        hours -= 12;
    return hours;
}

QDateTime reading(int year, int month, int day, int hours, int minutes, int seconds)
{
    const QDate date(year, month, day);
    const QTime time(hours, minutes, seconds);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

} // namespace BcdClock
