#include "format/VTDigits.h"

QByteArray unsignedDigits(quint32 value, unsigned base, int minimumDigits)
{
    static const char digitChars[] = "0123456789ABCDEF";
    char buffer[300];
    char* end = buffer + sizeof buffer;
    char* p = end;
    int digits = 0;
    while (value != 0 || digits < minimumDigits) {
        *--p = digitChars[value % base];
        value /= base;
        ++digits;
    }
    return QByteArray(p, int(end - p));
}
