#include "core/Crc16.h"

#include <array>

namespace {

// One step of the bitwise form per possible low byte: a whole byte folded in one lookup.
constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> table = makeTable();

} // namespace

std::uint16_t crc16Update(std::uint16_t crc, std::uint8_t byte)
{
    return static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ byte) & 0xFF]);
}

std::uint16_t crc16(const QByteArray& bytes, std::uint16_t seed)
{
    std::uint16_t crc = seed;
    for (char byte : bytes)
        crc = crc16Update(crc, static_cast<std::uint8_t>(byte));
    return crc;
}
