#include "format/VTHex.h"

#include "format/VTDigits.h"

VTHex::VTHex(quint8 minimumDigits)
    : m_minimumDigits(minimumDigits)
{ }

QByteArray VTHex::text(qint64 value) const
{
    return unsignedDigits(quint32(value), 16, m_minimumDigits);
}

const QVector<quint32>& VTHex::steps() const
{
    static const QVector<quint32> powersOfTwo = [] {
        QVector<quint32> steps;
        for (int bit = 0; bit < 32; ++bit)
            steps << (quint32(1) << bit);
        return steps;
    }();
    return powersOfTwo;
}
