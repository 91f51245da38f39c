#include "format/VTDateTime.h"

#include <algorithm>

#include "format/Windows1251.h"

namespace {

const QDate epoch(2000, 1, 1);
constexpr qint64 secondsPerDay = 86400;

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

struct CivilDate
{
    qint64 year;
    int month, day;
};

// The calendar date of a day counted from 2000-01-01 (proleptic Gregorian, with a year 0;
// H. Hinnant's civil_from_days), without the cost of a QDate for every time stamp of a long log.
CivilDate civilDate(qint64 daysSince2000)
{
    const qint64 z = daysSince2000 + 10957 + 719468; // days since 0000-03-01
    const qint64 era = floorDiv(z, 146097);
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

char* putTwoDigits(char* out, qint64 number)
{
    *out++ = char('0' + number / 10 % 10);
    *out++ = char('0' + number % 10);
    return out;
}

// All digits of a number, at least two.
char* putNumber(char* out, quint64 number)
{
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + number % 10);
        number /= 10;
    } while (number != 0 || count < 2);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

} // namespace

VTDateTime::VTDateTime(quint8 fields)
    : m_fields(fields)
{ }

QByteArray VTDateTime::text(qint64 value) const
{
    static const QList<QByteArray> weekdays = [] {
        QList<QByteArray> names;
        for (const char* name : {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"})
            names << toWindows1251(QString::fromUtf8(name));
        return names;
    }();

    if (value == invalid)
        return {};
    const qint64 days = floorDiv(value, secondsPerDay);
    // The remainder, not value - days * secondsPerDay: that product overflows at the extremes.
    const qint64 secondOfDay = (value % secondsPerDay + secondsPerDay) % secondsPerDay;
    const CivilDate date = civilDate(days);

    // Written into a buffer: this runs once for every row of a report's measurement pages.
    char text[64];
    char* out = text;
    const auto separate = [&out, &text](char separator) {
        if (out != text)
            *out++ = separator;
    };
    if (m_fields & Weekday) {
        // 2000-01-01 was a Saturday.
        const QByteArray& name = weekdays.at(int((days % 7 + 7 + 5) % 7));
        out = std::copy(name.begin(), name.end(), out);
    }
    if (m_fields & Day) {
        separate(' ');
        out = putTwoDigits(out, date.day);
    }
    if (m_fields & Month) {
        separate(m_fields & Day ? '.' : ' ');
        out = putTwoDigits(out, date.month);
    }
    if (m_fields & (Century | Year)) {
        separate(m_fields & (Day | Month) ? '.' : ' ');
        // The toolkit has no year 0: the year before 1 is -1.
        const quint64 year = date.year > 0 ? quint64(date.year) : quint64(1 - date.year);
        if (date.year <= 0 && (m_fields & Century))
            *out++ = '-';
        if (m_fields & Century)
            out = putNumber(out, year / 100);
        if (m_fields & Year)
            out = putTwoDigits(out, qint64(year % 100));
    }
    const char* const endOfDate = out;
    const auto putTimeField = [&](int number) {
        if (out != endOfDate)
            *out++ = ':';
        else if (out != text)
            *out++ = ' ';
        out = putTwoDigits(out, number);
    };
    if (m_fields & Hours)
        putTimeField(int(secondOfDay / 3600));
    if (m_fields & Minutes)
        putTimeField(int(secondOfDay / 60 % 60));
    if (m_fields & Seconds)
        putTimeField(int(secondOfDay % 60));
    return QByteArray(text, int(out - text));
}

const QVector<quint32>& VTDateTime::steps() const
{
    static const QVector<quint32> roundTimes{1,       2,       5,        10,       20,      30,     60,     120,
                                             300,     600,     900,      1200,     1800,    3600,   7200,   10800,
                                             14400,   21600,   43200,    86400,    172800,  432000, 864000, 1728000,
                                             4320000, 8640000, 17280000, 43200000, 86400000};
    return roundTimes;
}

qint64 VTDateTime::secondsSince2000(const QDateTime& moment)
{
    if (!moment.isValid())
        return invalid;
    // Beyond this a count of seconds would not fit; no logger reaches it.
    constexpr qint64 dayLimit = std::numeric_limits<qint64>::max() / secondsPerDay - 1;
    const qint64 days = qBound(-dayLimit, epoch.daysTo(moment.date()), dayLimit);
    return days * secondsPerDay + moment.time().msecsSinceStartOfDay() / 1000;
}
