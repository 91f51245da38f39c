#pragma once

#include "onewire/RomCode.h"

#include <QByteArray>

/// The KVL logger file: the memory image followed by a 16-byte tail (the eight ROM code bytes,
/// a CRC-16/MODBUS over image and ROM code, low byte first, six zero bytes), enciphered as
/// one KvlCipher chain. No header and no clear-text part.
class KvlFormat
{
public:
    static constexpr int TailSize = 16;
    /// The longest file accepted: a DS1925 image of 129,536 bytes and its tail.
    static constexpr qint64 MaxFileSize = 129552;

    /// The file content for `image` (lengthened with zero bytes to whole cipher blocks) and `rom`.
    static QByteArray encode(const QByteArray& image, const RomCode& rom, const QByteArray& key);

    /// Deciphers and checks a file content; on success fills `rom` and `image` (each when given)
    /// and returns true. Fails on a bad length, a CRC mismatch or an invalid ROM code.
    static bool decode(const QByteArray& file, const QByteArray& key, RomCode* rom, QByteArray* image);

    /// `bytes` lengthened with zero bytes to whole cipher blocks.
    static QByteArray toWholeBlocks(QByteArray bytes);

    /// A file of this size may be a KVL file; checked before the content is read.
    static bool isPlausibleSize(qint64 size);
};
