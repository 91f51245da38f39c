/*
 * Scales a value by multiplier / divisor with rounding, then hands it to VTDecSuffix's decimal
 * formatting.
 */
#include "data/VTDecSuffixConvert1.h"

#include <utility>

// A zero divisor is taken as 1, so scaled never divides by zero.
VTDecSuffixConvert1::VTDecSuffixConvert1(quint8 fractionDigits, SignMode signMode,
                                         quint8 minimumDigits, QByteArray suffix,
                                         quint32 divisor, quint32 multiplier)
    : VTDecSuffix(fractionDigits, signMode, minimumDigits, std::move(suffix)),
      divisor(divisor == 0 ? 1 : divisor), multiplier(multiplier)
{
}

QByteArray VTDecSuffixConvert1::text(qint32 value) const
{
    return decimalText(scaled(value));
}

qint64 VTDecSuffixConvert1::scaled(qint32 value) const
{
    // Example with multiplier 1 and divisor 2: unsigned 7 gives (7 + 1) / 2 = 4; signed -7 gives
    // (-7 - 1) / 2 = -4, since division truncates toward zero.
    const qint64 half = divisor / 2;
    if (!isSigned())
        return qint64((quint64(quint32(value)) * multiplier + half) / divisor);
    const qint64 product = qint64(value) * multiplier;
    return (product > 0 ? product + half : product - half) / qint64(divisor);
}
