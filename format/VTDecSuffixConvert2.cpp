#include "format/VTDecSuffixConvert2.h"

#include <limits>
#include <utility>

VTDecSuffixConvert2::VTDecSuffixConvert2(quint8 fractionDigits, SignMode signMode, quint8 minimumDigits,
                                         QByteArray suffix, quint32 divisor, quint32 multiplier, qint32 offset)
    : VTDecSuffixConvert1(fractionDigits, signMode, minimumDigits, std::move(suffix), divisor, multiplier)
    , m_offset(offset)
{ }

QByteArray VTDecSuffixConvert2::text(qint64 value) const
{
    qint64 shifted = 0;
    if (__builtin_add_overflow(scaled(value), qint64(m_offset), &shifted))
        shifted = m_offset < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return decimalText(shifted);
}
