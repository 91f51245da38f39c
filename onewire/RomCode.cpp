/*
 * Converts ROM codes between the word vector, bytes and hexadecimal text, and checks their CRC.
 */
#include "onewire/RomCode.h"

#include "line/OneWireCrc.h"

#include <QString>

#include <algorithm>

namespace Rom {

QByteArray toBytes(const RomCode& rom)
{
    QByteArray bytes;
    bytes.reserve(rom.size());
    for (quint16 word : rom)
        bytes.append(char(word & 0xFF));
    return bytes;
}

RomCode fromBytes(const QByteArray& bytes)
{
    RomCode rom;
    rom.reserve(bytes.size());
    // Going through quint8 keeps bytes above 0x7F positive: char -1 becomes 255, not 65535.
    for (char c : bytes)
        rom.append(quint8(c));
    return rom;
}

bool isValid(const RomCode& rom)
{
    // Run over all eight bytes, stored CRC included, the CRC-8 yields 0 for a consistent ROM.
    return rom.size() == 8 && std::any_of(rom.begin(), rom.end(), [](quint16 w) { return w != 0; })
        && OneWireCrc::crc8(toBytes(rom)) == 0;
}

QString toText(const RomCode& rom, bool lastWordFirst)
{
    QString text;
    for (int i = 0; i < rom.size(); ++i) {
        const quint16 word = rom.at(lastWordFirst ? rom.size() - 1 - i : i);
        // Only the low byte is shown, padded to two digits: word 0x0A gives "0A".
        text += QStringLiteral("%1").arg(word & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

} // namespace Rom
