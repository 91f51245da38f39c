#pragma once

#include "format/VTFormatter.h"

/// Upper-case hexadecimal digits of the value taken as unsigned, at least a minimum count of them.
class VTHex : public VTFormatter
{
public:
    explicit VTHex(quint8 minimumDigits);

    QByteArray text(qint64 value) const override;
    const QVector<quint32>& steps() const override;

private:
    quint8 m_minimumDigits;
};
