#include "data/KvlFormat.h"

#include "core/Crc16.h"
#include "data/KvlCipher.h"

namespace {

constexpr int RomSize = 8;

} // namespace

QByteArray KvlFormat::encode(const QByteArray& image, const RomCode& rom, const QByteArray& key)
{
    QByteArray plaintext = toWholeBlocks(image);
    QByteArray romBytes = Rom::toBytes(rom).left(RomSize);
    romBytes.append(RomSize - romBytes.size(), '\0');
    plaintext += romBytes;

    const quint16 crc = crc16(plaintext);
    plaintext.append(char(crc & 0xFF));
    plaintext.append(char(crc >> 8));
    plaintext.append(TailSize - RomSize - 2, '\0');
    return KvlCipher(key).encipher(plaintext);
}

bool KvlFormat::decode(const QByteArray& file, const QByteArray& key, RomCode* rom, QByteArray* image)
{
    if (!isPlausibleSize(file.size()))
        return false;
    QByteArray plaintext = KvlCipher(key).decipher(file);
    if (plaintext.size() != file.size() || crc16(plaintext) != 0)
        return false;

    const int imageSize = plaintext.size() - TailSize;
    const RomCode storedRom = Rom::fromBytes(plaintext.mid(imageSize, RomSize));
    if (!Rom::isValid(storedRom))
        return false;

    if (rom)
        *rom = storedRom;
    // The image is the plaintext without its tail, kept where it is instead of copied.
    if (image) {
        plaintext.truncate(imageSize);
        *image = std::move(plaintext);
    }
    return true;
}

bool KvlFormat::isPlausibleSize(qint64 size)
{
    return size >= TailSize && size <= MaxFileSize && size % KvlCipher::BlockSize == 0;
}

QByteArray KvlFormat::toWholeBlocks(QByteArray bytes)
{
    const int rest = bytes.size() % KvlCipher::BlockSize;
    if (rest != 0)
        bytes.append(KvlCipher::BlockSize - rest, '\0');
    return bytes;
}
