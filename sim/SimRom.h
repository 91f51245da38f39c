#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace SimRom {

/// The 8 ROM bytes of a chip: family, the 48-bit serial least significant byte first, CRC-8.
QByteArray make(quint8 family, quint64 serial);

/// A serial number written as up to 12 hexadecimal digits, most significant first, as printed
/// on a logger between the family code and the CRC. False when the text is not one.
bool parseSerial(const QString& text, quint64* serial);

} // namespace SimRom
