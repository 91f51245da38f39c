#include "format/VTDecSuffixConvert1.h"

#include <limits>
#include <utility>

VTDecSuffixConvert1::VTDecSuffixConvert1(quint8 fractionDigits, SignMode signMode, quint8 minimumDigits,
                                         QByteArray suffix, quint32 divisor, quint32 multiplier)
    : VTDecSuffix(fractionDigits, signMode, minimumDigits, std::move(suffix))
    , m_divisor(divisor == 0 ? 1 : divisor)
    , m_multiplier(multiplier)
{ }

QByteArray VTDecSuffixConvert1::text(qint64 value) const
{
    return decimalText(scaled(value));
}

qint64 VTDecSuffixConvert1::scaled(qint64 value) const
{
    if (!isSigned())
        return qint64((quint64(quint32(value)) * m_multiplier + m_divisor / 2) / m_divisor);
    qint64 product = 0;
    if (__builtin_mul_overflow(value, qint64(m_multiplier), &product))
        product = value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    // Rounded from quotient and remainder, which cannot overflow as product ± divisor / 2 can.
    const qint64 quotient = product / qint64(m_divisor);
    const qint64 remainder = product % qint64(m_divisor);
    if (2 * (remainder < 0 ? -remainder : remainder) >= qint64(m_divisor))
        return remainder < 0 ? quotient - 1 : quotient + 1;
    return quotient;
}
