#pragma once

#include <QByteArray>
#include <QtGlobal>

/// The two checksums of the 1-Wire world, both processed least significant bit first.
namespace OneWireCrc {

/// Dallas/Maxim CRC-8 (x^8+x^5+x^4+1), initial value 0. Over a ROM including its CRC byte it is 0.
quint8 crc8(const QByteArray& bytes);

/// CRC-16 (x^16+x^15+x^2+1, reflected constant 0xA001) starting from `seed`.
quint16 crc16(const QByteArray& bytes, quint16 seed = 0);

} // namespace OneWireCrc
