#pragma once

#include "data/VTDecSuffix.h"

/// Decimal text of value × multiplier / divisor, rounded half away from zero.
class VTDecSuffixConvert1 : public VTDecSuffix
{
public:
    VTDecSuffixConvert1(quint8 fractionDigits, SignMode signMode, quint8 minimumDigits,
                        QByteArray suffix, quint32 divisor, quint32 multiplier);

    QByteArray text(qint32 value) const override;

protected:
    qint64 scaled(qint32 value) const;

private:
    quint32 divisor;
    quint32 multiplier;
};
