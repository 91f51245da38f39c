/*
 * Decodes and encodes the register fields the logger families share: BCD clock digits, 12/24-hour
 * hours, the Windows-1251 comment, and alarm threshold pairs, which are clamped into the raw code
 * range before any message is chosen.
 */
#include "loggers/LoggerFields.h"

#include <QTextCodec>

#include <algorithm>

namespace LoggerFields {

namespace {

QTextCodec* codec()
{
    return QTextCodec::codecForName("Windows-1251");
}

} // namespace

int fromBcd(quint8 value)
{
    // Each nibble is one decimal digit: 0x59 gives 5 × 10 + 9 = 59.
    return (value >> 4) * 10 + (value & 0x0F);
}

quint8 toBcd(int value)
{
    // Meant for 0 to 99: 45 gives 0x45.
    return quint8(((value / 10) << 4) | (value % 10));
}

int decodeHours(quint8 value)
{
    if (!(value & 0x40))
        return fromBcd(value & 0x3F);
    // 0x72 is 12-hour PM with digits 12, giving 24 and then 12; 0x52 is 12 AM, giving 12 and then
    // 0; 0x61 gives 13.
    int hours = fromBcd(value & 0x1F) + ((value & 0x20) ? 12 : 0);
    if (hours == 12 || hours == 24)
        hours -= 12;
    return hours;
}

QDateTime localDateTime(int year, int month, int day, int hours, int minutes, int seconds)
{
    const QDate date(year, month, day);
    const QTime time(hours, minutes, seconds);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::LocalTime);
}

int roundAway(double x)
{
    // The int conversion truncates toward zero, so adding ±0.5 first turns 2.5 into 3 and −2.5
    // into −3.
    return int(x > 0 ? x + 0.5 : x - 0.5);
}

QString decodeComment(const QByteArray& bytes, int maxLength)
{
    if (bytes.isEmpty())
        return QString();
    const int end = bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0');
    quint8 all = 0xFF;
    for (int i = 0; i < end; ++i)
        all &= quint8(bytes.at(i));
    if (all == 0xFF)
        return QString();
    const QString text = codec()->toUnicode(bytes.left(maxLength));
    return text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
}

QByteArray encodeComment(const QString& text)
{
    QByteArray bytes = codec()->fromUnicode(text);
    bytes.append('\0');
    return bytes;
}

QString checkThresholds(const TabletDevice::Thresholds& requested, int rawMin, int rawMax,
                        TabletDevice::Thresholds* stored, const ThresholdMessages& messages)
{
    const int low = std::clamp(requested.low, rawMin, rawMax);
    const int high = std::clamp(requested.high, rawMin, rawMax);
    // The stored pair is written even when a message follows: with range 0..252, {300, 10} stores
    // {10, 252} and reports lowOutside, and {5, 5} stores the full range and reports notOrdered.
    if (low == high)
        *stored = {rawMin, rawMax};
    else
        *stored = {std::min(low, high), std::max(low, high)};

    const auto outside = [&](int code) { return code < rawMin || code > rawMax; };
    if (outside(requested.low))
        return messages.lowOutside;
    if (outside(requested.high))
        return messages.highOutside;
    if (requested.low >= requested.high)
        return messages.notOrdered;
    return QString();
}

} // namespace LoggerFields
