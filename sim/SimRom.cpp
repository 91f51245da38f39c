/*
 * Builds 8-byte ROM codes and parses serial numbers written in hexadecimal.
 */
#include "sim/SimRom.h"

#include "line/OneWireCrc.h"

namespace SimRom {

QByteArray make(quint8 family, quint64 serial)
{
    QByteArray rom;
    rom.append(char(family));
    for (int i = 0; i < 6; ++i)
        rom.append(char((serial >> (8 * i)) & 0xFF));
    rom.append(char(OneWireCrc::crc8(rom)));
    return rom;
}

bool parseSerial(const QString& text, quint64* serial)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 16);
    // Up to 12 digits keep the value within 48 bits, the six serial bytes make stores.
    if (!ok || text.isEmpty() || text.size() > 12)
        return false;
    *serial = value;
    return true;
}

} // namespace SimRom
