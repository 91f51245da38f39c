#pragma once

#include "format/VTDec.h"

/// Decimal text with a unit text shown after it.
class VTDecSuffix : public VTDec
{
public:
    VTDecSuffix(quint8 fractionDigits, SignMode signMode, quint8 minimumDigits, QByteArray suffix);

    QByteArray suffix() const override { return m_suffixText; }

private:
    QByteArray m_suffixText;
};
