#pragma once

#include "format/VTFormatter.h"

/// Binary digits of the value taken as unsigned, at least a minimum count of them.
class VTBin : public VTFormatter
{
public:
    explicit VTBin(quint8 minimumDigits);

    QByteArray text(qint64 value) const override;

private:
    quint8 m_minimumDigits;
};
