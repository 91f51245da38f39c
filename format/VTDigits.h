#pragma once

#include <QByteArray>

/// Digits of `value` in base 2 or 16, written from the right until the value is used up and at
/// least `minimumDigits` are written (so 0 with minimum 0 is an empty text).
QByteArray unsignedDigits(quint32 value, unsigned base, int minimumDigits);
