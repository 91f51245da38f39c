#include "core/Crc16.h"

std::uint16_t crc16Update(std::uint16_t crc, std::uint8_t byte)
{
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    return crc;
}

std::uint16_t crc16(const QByteArray& bytes, std::uint16_t seed)
{
    std::uint16_t crc = seed;
    for (char byte : bytes)
        crc = crc16Update(crc, static_cast<std::uint8_t>(byte));
    return crc;
}
