#pragma once

#include <QDateTime>
#include <QtGlobal>

/// The binary-coded decimal clock fields of the DS1921 and DS1922/DS1923 registers.
namespace BcdClock {

int fromBcd(quint8 value);
quint8 toBcd(int value);
/// An hours register: in 12-hour mode (bit 6) bit 5 means PM, and 12 AM / 12 PM are hours 0 / 12.
int decodeHours(quint8 value);
/// The digits of a clock's date and time (see ClockReading), invalid when any field is out of range.
QDateTime reading(int year, int month, int day, int hours, int minutes, int seconds);

} // namespace BcdClock
