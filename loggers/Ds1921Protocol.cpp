/*
 * Runs the DS1921 line protocol over a TabletDevice. Reads go through a PagedMemoryReader set up
 * with the read-memory command and the full image size. Every register write goes through
 * writeMemory, which retries writeOnce under LineRetry. writeOnce writes the scratchpad, reads it
 * back to compare the target address and the data, then copies it using the status byte the device
 * returned. The typed writers encode their value (BCD clock, thresholds, delay, rate, control,
 * status) and pass it to writeMemory at the register's address.
 */
#include "loggers/Ds1921Protocol.h"

#include "loggers/BcdClock.h"
#include "loggers/Ds1921Image.h"
#include "loggers/ImageBytes.h"
#include "loggers/LineRetry.h"

namespace {

constexpr quint8 writeScratchpadCommand = 0x0F;
constexpr quint8 readScratchpadCommand = 0xAA;
constexpr quint8 copyScratchpadCommand = 0x55;
constexpr quint8 readMemoryCommand = 0xA5;
constexpr quint8 clearMemoryCommand = 0x3C;

// A fixed wait after the clear command; the result of the clear is not read back.
constexpr int clearMemoryMs = 10;

} // namespace

// The reader holds the caller's continuation flag and read time by reference, so its progress
// shows up in them.
Ds1921Protocol::Ds1921Protocol(TabletDevice& device, bool& continues, QDateTime& readStart)
    : m_device(device)
    , m_reader(device, readMemoryCommand, Ds1921Image::size, continues, readStart)
{ }

bool Ds1921Protocol::readNext(QByteArray& image, bool* finished, int* percent)
{
    return m_reader.readNext(image, QByteArray(), finished, percent);
}

bool Ds1921Protocol::readInto(QByteArray& image, int address, int length)
{
    QByteArray bytes;
    if (!m_reader.readBlock(address, length, QByteArray(), &bytes))
        return false;
    // The image is changed only after the block read succeeds.
    image.replace(address, length, bytes);
    return true;
}

bool Ds1921Protocol::writeMemory(int address, const QByteArray& bytes)
{
    // An empty write returns true without touching the line; any other write retries writeOnce
    // with a pause between attempts.
    return bytes.isEmpty()
        || LineRetry::run(m_device, LineRetry::Pause::BetweenAttempts, [&] { return writeOnce(address, bytes); });
}

bool Ds1921Protocol::writeOnce(int address, const QByteArray& bytes)
{
    // Write the scratchpad, check it by reading it back, then copy it with the authorization
    // code (address and end/status byte) the logger reported.
    const QByteArray target = ImageBytes::littleBytes(quint32(address), 2);
    if (!m_device.reselect() || !m_device.writeBlock(char(writeScratchpadCommand) + target + bytes))
        return false;
    QByteArray readBack;
    if (!m_device.reselect() || !m_device.writeByte(readScratchpadCommand))
        return false;
    // Reads back the three header bytes (two address bytes and the end/status byte), followed by
    // one byte for each data byte written.
    for (int i = 0; i < 3 + bytes.size(); ++i) {
        quint8 byte = 0;
        if (!m_device.touchByte(0xFF, byte))
            return false;
        readBack.append(char(byte));
    }
    // The comparison skips byte 2, the authorization byte, which the copy command then sends back
    // unchanged.
    if (readBack.left(2) != target || readBack.mid(3) != bytes)
        return m_device.setFailure(DeviceFailure::Crc);
    // The authorization is what the logger itself reported, so the copy's answer is not read.
    return m_device.reselect() && m_device.writeBlock(char(copyScratchpadCommand) + target + readBack.at(2));
}

bool Ds1921Protocol::writeClock(const QDateTime& reading)
{
    const QDate date = reading.date();
    const QTime time = reading.time();
    QByteArray bytes;
    // The order follows the register page from its start: seconds, minutes, hours, day of week,
    // day, month, two-digit year. The hours are written in 24-hour form because bit 6 stays clear.
    for (int value :
         {time.second(), time.minute(), time.hour(), date.dayOfWeek(), date.day(), date.month(), date.year() % 100})
        bytes.append(char(BcdClock::toBcd(value)));
    return writeMemory(Ds1921Image::registerPage, bytes);
}

bool Ds1921Protocol::writeThresholds(const TabletDevice::Thresholds& thresholds)
{
    // Low and high thresholds occupy consecutive registers and are written as one two-byte block.
    return writeMemory(Ds1921Image::lowThresholdRegister, QByteArray(1, char(thresholds.low)) + char(thresholds.high));
}

bool Ds1921Protocol::writeStartDelay(int minutes)
{
    return writeMemory(Ds1921Image::startDelayRegister, ImageBytes::littleBytes(quint32(minutes), 2));
}

bool Ds1921Protocol::writeSampleRate(int minutes)
{
    return writeMemory(Ds1921Image::sampleRateRegister, QByteArray(1, char(minutes)));
}

bool Ds1921Protocol::writeControl(quint8 value)
{
    return writeMemory(Ds1921Image::controlRegister, QByteArray(1, char(value)));
}

bool Ds1921Protocol::writeStatus(quint8 value)
{
    return writeMemory(Ds1921Image::statusRegister, QByteArray(1, char(value)));
}

bool Ds1921Protocol::clearMemory()
{
    // Unlike writeMemory this is a single attempt with no retry, and it reports success once the
    // wait has passed.
    if (!m_device.reselect() || !m_device.writeByte(clearMemoryCommand))
        return false;
    m_device.waitMs(clearMemoryMs);
    return true;
}
