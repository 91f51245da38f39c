#pragma once

#include "format/VTDecSuffixConvert1.h"

/// Decimal text of a linear conversion: value × multiplier / divisor + offset, where the offset
/// is in the converted unit (Celsius tenths to Fahrenheit tenths: × 9 / 5 + 320).
class VTDecSuffixConvert2 : public VTDecSuffixConvert1
{
public:
    VTDecSuffixConvert2(quint8 fractionDigits, SignMode signMode, quint8 minimumDigits, QByteArray suffix,
                        quint32 divisor, quint32 multiplier, qint32 offset);

    QByteArray text(qint64 value) const override;

private:
    qint32 m_offset;
};
