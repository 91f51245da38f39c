/*
 * Reads and writes little-endian numbers of one to four bytes inside a byte image through a
 * four-byte buffer; a read that would leave the image answers 0, and such a write changes nothing.
 */
#include "loggers/ImageBytes.h"

#include <QtEndian>

#include <cstring>

namespace {

bool fits(const QByteArray& bytes, int offset, int size)
{
    return size >= 1 && size <= 4 && offset >= 0 && offset <= bytes.size() - size;
}

} // namespace

namespace ImageBytes {

quint32 little(const QByteArray& bytes, int offset, int size)
{
    if (!fits(bytes, offset, size))
        return 0;
    // Zeroed so a short size leaves the upper bytes 0: bytes 34 12 with size 2 give 0x1234.
    uchar word[4] = {};
    std::memcpy(word, bytes.constData() + offset, size_t(size));
    return qFromLittleEndian<quint32>(word);
}

QByteArray littleBytes(quint32 value, int size)
{
    uchar word[4];
    qToLittleEndian(value, word);
    return QByteArray(reinterpret_cast<const char*>(word), qBound(0, size, 4));
}

void putLittle(QByteArray& bytes, int offset, int size, quint32 value)
{
    if (fits(bytes, offset, size))
        bytes.replace(offset, size, littleBytes(value, size));
}

} // namespace ImageBytes
