/*
 * Formats seconds since 2000-01-01 as date and time text with a chosen set of fields, and converts
 * a QDateTime back to that count. text splits the value into a day count from the epoch and a
 * second of the day. It builds the date part and the time part separately and joins them with a
 * space only when both are present.
 */
#include "data/VTDateTime.h"

#include "data/Windows1251.h"

namespace {

const QDate epoch(2000, 1, 1);
constexpr quint32 secondsPerDay = 86400;
// 100 years of 365.25 days: 36525 × 86400 seconds.
constexpr quint32 hundredYears = 3155760000u;

void appendTwoDigits(QByteArray& text, int number)
{
    // The extra % 10 keeps only the last two digits, so every number prints as exactly two
    // characters; for example, a century of 20 prints as "20".
    text += char('0' + number / 10 % 10);
    text += char('0' + number % 10);
}

}

VTDateTime::VTDateTime(quint8 fields) : fields(fields)
{
}

QByteArray VTDateTime::text(qint32 value) const
{
    // Built once and converted to Windows-1251 because the formatter returns one-byte text.
    // QDate::dayOfWeek gives 1 for Monday, hence the - 1 below.
    static const QList<QByteArray> weekdays = [] {
        QList<QByteArray> names;
        for (const char* name : {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"})
            names << toWindows1251(QString::fromUtf8(name));
        return names;
    }();

    // Read as unsigned, -1 becomes 4294967295, which is past the limit, so it gives an empty text.
    const quint32 seconds = quint32(value);
    if (seconds >= hundredYears)
        return {};
    const QDate date = epoch.addDays(seconds / secondsPerDay);
    const quint32 secondOfDay = seconds % secondsPerDay;

    QByteArray datePart;
    if (fields & Weekday)
        datePart += weekdays.at(date.dayOfWeek() - 1);
    const auto separate = [&datePart](char separator) {
        if (!datePart.isEmpty())
            datePart += separator;
    };
    if (fields & Day) {
        separate(' ');
        appendTwoDigits(datePart, date.day());
    }
    if (fields & Month) {
        separate(fields & Day ? '.' : ' ');
        appendTwoDigits(datePart, date.month());
    }
    if (fields & (Century | Year)) {
        // Century and Year form one four-digit group (20 and 21 give 2021). The group is joined by
        // '.' after a day or month, else by a space after a weekday.
        separate(fields & (Day | Month) ? '.' : ' ');
        if (fields & Century)
            appendTwoDigits(datePart, date.year() / 100);
        if (fields & Year)
            appendTwoDigits(datePart, date.year() % 100);
    }

    QByteArray timePart;
    const auto appendTimeField = [&timePart](int number) {
        if (!timePart.isEmpty())
            timePart += ':';
        appendTwoDigits(timePart, number);
    };
    if (fields & Hours)
        appendTimeField(int(secondOfDay / 3600));
    if (fields & Minutes)
        appendTimeField(int(secondOfDay / 60 % 60));
    if (fields & Seconds)
        appendTimeField(int(secondOfDay % 60));

    if (datePart.isEmpty() || timePart.isEmpty())
        return datePart + timePart;
    return datePart + ' ' + timePart;
}

const QVector<quint32>& VTDateTime::steps() const
{
    // Step sizes in seconds, from 1 second up to 86400000, which is 1000 days.
    static const QVector<quint32> roundTimes{
        1,       2,       5,        10,       20,       30,       60,      120,
        300,     600,     900,      1200,     1800,     3600,     7200,    10800,
        14400,   21600,   43200,    86400,    172800,   432000,   864000,  1728000,
        4320000, 8640000, 17280000, 43200000, 86400000};
    return roundTimes;
}

qint64 VTDateTime::secondsSince2000(const QDateTime& moment)
{
    if (!moment.isValid())
        return -1;
    const QDate date = moment.date();
    // Years wrap modulo 256: 1999 gives 255 and maps to 2255, while 2256 maps back to 2000.
    const int yearsSince2000 = ((date.year() - 2000) % 256 + 256) % 256;
    const QDate startOfYear(2000 + yearsSince2000, 1, 1);
    const qint64 days = epoch.daysTo(startOfYear) + date.dayOfYear() - 1;
    // Milliseconds are truncated to whole seconds.
    return days * secondsPerDay + moment.time().msecsSinceStartOfDay() / 1000;
}
