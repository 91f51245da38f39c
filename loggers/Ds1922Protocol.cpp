/*
 * Carries out DS1922/DS1923 memory reads, writes and commands on a TabletDevice line. Reads go
 * through a PagedMemoryReader set up with the read-memory command and the full image size. Writes
 * load the scratchpad, read it back and compare its target and data, then copy it with the
 * full-access password; LineRetry repeats the whole attempt. Each write step and each command
 * starts with its own reselect().
 */
#include "loggers/Ds1922Protocol.h"

#include "loggers/Ds1922Image.h"
#include "loggers/ImageBytes.h"
#include "loggers/LineRetry.h"
#include "onewire/TabletDevice.h"

namespace {

constexpr quint8 readMemoryCommand = 0x69;
constexpr quint8 writeScratchpadCommand = 0x0F;
constexpr quint8 readScratchpadCommand = 0xAA;
constexpr quint8 copyScratchpadCommand = 0x99;

// The 2-byte target address, low byte first: 0x0226 goes out as 26h 02h.
QByteArray targetBytes(int address)
{
    return ImageBytes::littleBytes(quint32(address), 2);
}

} // namespace

Ds1922Protocol::Ds1922Protocol(TabletDevice& device, bool& continues, QDateTime& readStart)
    : m_device(device)
    , m_reader(device, readMemoryCommand, Ds1922Image::size, continues, readStart)
{ }

bool Ds1922Protocol::readIdentification(const QByteArray& password, QByteArray* registerPages)
{
    return m_device.selectRetry()
        && readBlock(Ds1922Image::registerAddress, Ds1922Image::registerSize, password, registerPages);
}

bool Ds1922Protocol::readNext(QByteArray& image, const QByteArray& password, bool* finished, int* percent)
{
    return m_reader.readNext(image, password, finished, percent);
}

bool Ds1922Protocol::readBlock(int address, int length, const QByteArray& password, QByteArray* data)
{
    return m_reader.readBlock(address, length, password, data);
}

bool Ds1922Protocol::writeMemory(int address, const QByteArray& bytes, const QByteArray& fullPassword)
{
    // An empty write returns true without touching the line; otherwise each failed attempt
    // restarts from the scratchpad write.
    return bytes.isEmpty() || LineRetry::run(m_device, LineRetry::Pause::AfterEachFailure, [&] {
               return writeAttempt(address, bytes, fullPassword);
           });
}

bool Ds1922Protocol::writeScratchpad(int address, const QByteArray& bytes)
{
    return m_device.reselect() && m_device.writeBlock(char(writeScratchpadCommand) + targetBytes(address) + bytes);
}

bool Ds1922Protocol::command(quint8 command, const QByteArray& fullPassword)
{
    return m_device.reselect() && m_device.writeBlock(char(command) + fullPassword + char(0xFF));
}

bool Ds1922Protocol::writeAttempt(int address, const QByteArray& bytes, const QByteArray& fullPassword)
{
    const QByteArray target = targetBytes(address);
    if (!writeScratchpad(address, bytes))
        return false;

    // Read it back: the target address, the end/status byte and the data must be as sent.
    QByteArray readBack;
    // touchBlock answers one byte per byte sent, so for n data bytes the read-back has 4 + n
    // bytes: the command's slot, the 2 target bytes, the end/status byte and the data. Three data
    // bytes, for instance, give 7.
    if (!m_device.reselect()
        || !m_device.touchBlock(char(readScratchpadCommand) + QByteArray(3 + bytes.size(), char(0xFF)), readBack))
        return false;
    if (readBack.size() != 4 + bytes.size() || readBack.mid(1, 2) != target || readBack.mid(4) != bytes)
        return m_device.setFailure(DeviceFailure::Crc);
    // The end/status byte is sent back exactly as read, so the copy covers the bytes just checked.
    const char endStatus = readBack.at(3);

    // Copy with the full-access password; a copy that took place answers with alternating bits,
    // a refused one (wrong password, protected page) with ones.
    QByteArray answer;
    if (!m_device.reselect()
        || !m_device.touchBlock(char(copyScratchpadCommand) + target + endStatus + fullPassword + char(0xFF), answer))
        return false;
    // The last byte answers the closing FFh. An empty answer counts as 0 and so is reported as
    // Crc.
    const quint8 confirmation = answer.isEmpty() ? 0 : quint8(answer.back());
    if (confirmation == 0xAA || confirmation == 0x55)
        return true;
    return m_device.setFailure(confirmation == 0xFF ? DeviceFailure::PasswordRefused : DeviceFailure::Crc);
}
