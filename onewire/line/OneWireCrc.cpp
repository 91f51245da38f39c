/*
 * Computes the two 1-Wire checksums bit by bit, least significant bit first, without tables: a
 * reflected CRC-8 that starts at zero, and a reflected CRC-16 that starts from the caller's seed.
 */
#include "onewire/line/OneWireCrc.h"

namespace OneWireCrc {

quint8 crc8(const QByteArray& bytes)
{
    quint8 crc = 0;
    for (char c : bytes) {
        quint8 byte = quint8(c);
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = (crc ^ byte) & 0x01;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

quint16 crc16(const QByteArray& bytes, quint16 seed)
{
    quint16 crc = seed;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x0001) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

} // namespace OneWireCrc
