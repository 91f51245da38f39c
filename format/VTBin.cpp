#include "format/VTBin.h"

#include "format/VTDigits.h"

VTBin::VTBin(quint8 minimumDigits)
    : m_minimumDigits(minimumDigits)
{ }

QByteArray VTBin::text(qint64 value) const
{
    return unsignedDigits(quint32(value), 2, m_minimumDigits);
}
