#pragma once

#include <QByteArray>
#include <QtGlobal>

/// The 1-Wire ROM checksum. The CRC-16 the chips send over their pages is crc16() of
/// core/Crc16.h, started from the seed the command calls for (0 for a fresh command).
namespace OneWireCrc {

/// Dallas/Maxim CRC-8 (x^8+x^5+x^4+1), initial value 0. Over a ROM including its CRC byte it is 0.
quint8 crc8(const QByteArray& bytes);

} // namespace OneWireCrc
