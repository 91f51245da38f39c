#pragma once

#include "loggers/PagedMemoryReader.h"
#include "onewire/TabletDevice.h"

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

/// The DS1921's line protocol, for its model: the paged memory read with CRC, and writes through
/// the scratchpad (written, read back and checked, then copied with the authorization the logger
/// reported) to the registers a mission is set up with. The DS1921 has no password and no start
/// or stop command: a mission starts when its sample rate is written and stops when its status
/// is. Failures leave their cause on the device: Crc for a page that does not check and for a
/// scratchpad that does not read back as written, the line's own cause otherwise; never
/// PasswordRefused.
class Ds1921Protocol
{
public:
    /// `continues` and `readStart` are the device's read-continuation flag and read time.
    Ds1921Protocol(TabletDevice& device, bool& continues, QDateTime& readStart);

    /// One step of the full read of `image` (see PagedMemoryReader::readNext).
    bool readNext(QByteArray& image, bool* finished, int* percent);
    /// Reads `length` bytes at `address` after reselect() and puts them into `image` there; the
    /// image must already reach that far. Up to 8 attempts.
    bool readInto(QByteArray& image, int address, int length);

    /// Writes `bytes` at `address` (within one 32-byte page); up to 8 attempts 100 ms apart. No
    /// bytes succeed without traffic.
    bool writeMemory(int address, const QByteArray& bytes);
    /// The clock, set to the digits of `reading` (see ClockReading).
    bool writeClock(const QDateTime& reading);
    bool writeThresholds(const TabletDevice::Thresholds& thresholds);
    bool writeStartDelay(int minutes);
    /// Starts the mission when the logger is ready for one, so it comes last.
    bool writeSampleRate(int minutes);
    bool writeControl(quint8 value);
    bool writeStatus(quint8 value);
    /// Clears the memory; the control write just before must have armed it.
    bool clearMemory();

private:
    bool writeOnce(int address, const QByteArray& bytes);

    TabletDevice& m_device;
    PagedMemoryReader m_reader;
};
