/*
 * Adds a fixed offset after scaling and rounding, so the offset is in output units. For example,
 * value 10, multiplier 3, divisor 2 and offset -5 give 15 - 5 = 10.
 */
#include "data/VTDecSuffixConvert2.h"

#include <utility>

VTDecSuffixConvert2::VTDecSuffixConvert2(quint8 fractionDigits, SignMode signMode,
                                         quint8 minimumDigits, QByteArray suffix,
                                         quint32 divisor, quint32 multiplier, qint32 offset)
    : VTDecSuffixConvert1(fractionDigits, signMode, minimumDigits, std::move(suffix), divisor,
                          multiplier),
      offset(offset)
{
}

QByteArray VTDecSuffixConvert2::text(qint32 value) const
{
    return decimalText(scaled(value) + offset);
}
