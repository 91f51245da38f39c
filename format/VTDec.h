#pragma once

#include "format/VTFormatter.h"

/// Decimal text with a fixed number of fraction digits: 1234 with two digits reads 12.34.
class VTDec : public VTFormatter
{
public:
    enum SignMode : quint8 {
        Unsigned = 0, // the value is taken as unsigned
        MinusSign = 1, // "-" before negative values
        BothSigns = 2, // "-" before negative values, "+" before the others
    };

    VTDec(quint8 fractionDigits, SignMode signMode, quint8 minimumDigits);

    QByteArray text(qint64 value) const override;
    const QVector<quint32>& steps() const override;
    bool isSigned() const override { return m_signMode != Unsigned; }

protected:
    /// Formats a value already widened to 64 bits; the sign mode decides only the signs shown.
    QByteArray decimalText(qint64 value) const;

private:
    quint8 m_fractionDigits;
    SignMode m_signMode;
    quint8 m_minimumDigits;
};
