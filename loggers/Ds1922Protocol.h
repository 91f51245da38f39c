#pragma once

#include "loggers/PagedMemoryReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

class TabletDevice;

/// The DS1922/DS1923's line protocol, for its model: the paged memory read with a password, the
/// scratchpad write with its read-back and the copy with the full-access password, and the
/// commands that take the full-access password (clear memory, start and stop a mission).
/// Failures leave their cause on the device: Crc for an answer that does not check,
/// PasswordRefused for a copy the logger refused, the line's own cause otherwise.
class Ds1922Protocol
{
public:
    static constexpr quint8 clearMemory = 0x96;
    static constexpr quint8 startMission = 0xCC;
    static constexpr quint8 stopMission = 0x33;

    /// `continues` and `readStart` are the device's read-continuation flag and read time.
    Ds1922Protocol(TabletDevice& device, bool& continues, QDateTime& readStart);

    /// The identification: the register pages after selectRetry().
    bool readIdentification(const QByteArray& password, QByteArray* registerPages);
    /// One step of the full read (see PagedMemoryReader::readNext).
    bool readNext(QByteArray& image, const QByteArray& password, bool* finished, int* percent);
    /// `length` bytes from `address` after reselect(); up to 8 attempts 100 ms apart.
    bool readBlock(int address, int length, const QByteArray& password, QByteArray* data);
    /// Writes through the scratchpad (written, read back and checked, then copied with the
    /// full-access password); up to 8 attempts, 100 ms after each failed one. The chip copies
    /// only a scratchpad written up to the end of its page. No bytes: nothing to do.
    bool writeMemory(int address, const QByteArray& bytes, const QByteArray& fullPassword);
    /// Loads the scratchpad without copying it anywhere.
    bool writeScratchpad(int address, const QByteArray& bytes);
    /// Sends `command` with the full-access password and its closing FFh.
    bool command(quint8 command, const QByteArray& fullPassword);

private:
    bool writeAttempt(int address, const QByteArray& bytes, const QByteArray& fullPassword);

    TabletDevice& m_device;
    PagedMemoryReader m_reader;
};
