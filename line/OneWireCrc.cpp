#include "line/OneWireCrc.h"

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

} // namespace OneWireCrc
