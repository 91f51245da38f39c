#include "format/VTCyberSize.h"

QByteArray VTCyberSize::text(qint64 value) const
{
    const quint32 bytes = quint32(value);
    if (bytes % (1u << 30) == 0)
        return QByteArray::number(bytes >> 30) + " GiB";
    if (bytes % (1u << 20) == 0)
        return QByteArray::number(bytes >> 20) + " MiB";
    if (bytes % (1u << 10) == 0)
        return QByteArray::number(bytes >> 10) + " KiB";
    return QByteArray::number(bytes) + " B";
}
