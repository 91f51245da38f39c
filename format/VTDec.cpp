#include "format/VTDec.h"

#include <algorithm>

VTDec::VTDec(quint8 fractionDigits, SignMode signMode, quint8 minimumDigits)
    : m_fractionDigits(fractionDigits)
    , m_signMode(signMode)
    , m_minimumDigits(minimumDigits)
{ }

QByteArray VTDec::text(qint64 value) const
{
    return decimalText(m_signMode == Unsigned ? qint64(quint32(value)) : value);
}

QByteArray VTDec::decimalText(qint64 value) const
{
    const bool minus = value < 0;
    quint64 magnitude = minus ? 0 - quint64(value) : quint64(value);
    const int digitsNeeded = std::max(int(m_fractionDigits) + 1, int(m_minimumDigits));

    // Digits are written from the right; 20 digits, a point, a sign and up to 255 padding zeros.
    char buffer[300];
    char* end = buffer + sizeof buffer;
    char* p = end;
    int digits = 0;
    while (magnitude != 0 || digits < digitsNeeded) {
        if (digits == m_fractionDigits && m_fractionDigits != 0)
            *--p = '.';
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    }
    if (minus)
        *--p = '-';
    else if (m_signMode == BothSigns)
        *--p = '+';
    return QByteArray(p, int(end - p));
}

const QVector<quint32>& VTDec::steps() const
{
    static const QVector<quint32> oneTwoFive = [] {
        QVector<quint32> steps;
        for (quint32 decade = 1; decade <= 100000000; decade *= 10)
            steps << decade << 2 * decade << 5 * decade;
        return steps;
    }();
    return oneTwoFive;
}
