#pragma once

#include <QByteArray>
#include <QtGlobal>

/// Multi-byte numbers in a logger's memory image and in the bytes sent to it. Every model keeps
/// them low byte first; `size` is 1 to 4 bytes.
namespace ImageBytes {

/// The number of `size` bytes at `offset`; 0 when they do not all lie inside `bytes` (an image
/// from a file may be short).
quint32 little(const QByteArray& bytes, int offset, int size);
/// The low `size` bytes of `value`, low byte first.
QByteArray littleBytes(quint32 value, int size);
/// Puts the low `size` bytes of `value` at `offset`; nothing when they do not all fit in `bytes`.
void putLittle(QByteArray& bytes, int offset, int size, quint32 value);

} // namespace ImageBytes
