#pragma once

#include "format/VTDecSuffix.h"

/// Decimal text of value × multiplier / divisor, rounded half away from zero; a signed product
/// beyond 64 bits is taken as the nearest 64-bit value.
class VTDecSuffixConvert1 : public VTDecSuffix
{
public:
    VTDecSuffixConvert1(quint8 fractionDigits, SignMode signMode, quint8 minimumDigits, QByteArray suffix,
                        quint32 divisor, quint32 multiplier);

    QByteArray text(qint64 value) const override;

protected:
    qint64 scaled(qint64 value) const;

private:
    quint32 m_divisor;
    quint32 m_multiplier;
};
