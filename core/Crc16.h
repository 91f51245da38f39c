#pragma once

#include <QByteArray>
#include <cstdint>

/// CRC-16 with the reflected polynomial 0xA001, bytes taken least significant bit first,
/// no final XOR. With the default seed 0xFFFF this is CRC-16/MODBUS; stored low byte first
/// after the data, the CRC of data and check value together is 0.
std::uint16_t crc16(const QByteArray& bytes, std::uint16_t seed = 0xFFFF);

/// Folds one byte into a running CRC-16 (same polynomial).
std::uint16_t crc16Update(std::uint16_t crc, std::uint8_t byte);
