#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

/// A 1-Wire ROM code as the program keeps it: eight 16-bit words, one byte value each,
/// family code in word 0, serial number in words 1-6, CRC-8 in word 7.
using RomCode = QVector<quint16>;

namespace Rom {

/// The low bytes of the words, in word order.
QByteArray toBytes(const RomCode& rom);
RomCode fromBytes(const QByteArray& bytes);
/// Eight words, not all zero, and a CRC-8 of 0 over all eight bytes.
bool isValid(const RomCode& rom);
/// 16 upper-case hexadecimal digits, word 7 first when `lastWordFirst`, else word 0 first.
QString toText(const RomCode& rom, bool lastWordFirst);

} // namespace Rom
