#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

class TabletDevice;

/// The memory read the DS1921 and the DS1922/DS1923 share. The logger takes a read command,
/// the two address bytes (low byte first) and, on the DS1922/DS1923, an 8-byte password; it
/// then sends 32-byte pages, each followed by the inverted CRC-16: the first over the command,
/// the address and the data (never the password), every later one over its own page.
class PagedMemoryReader
{
public:
    /// Reads for `device` with `command` into images of `imageSize` bytes. `continues` and
    /// `readStart` are the device's read-continuation flag and read time, kept up to date here.
    PagedMemoryReader(TabletDevice& device, quint8 command, int imageSize, bool& continues, QDateTime& readStart);

    /// One step of the full read: the next 32-byte pages (up to 15) are appended to `image` (up
    /// to 8 attempts 100 ms apart, continuing the open read or starting a new one after select()
    /// behind the pages already held).
    /// `finished` is set, and the image cut to its size, once the image is complete; `percent`
    /// is the share read. `password` follows the address (none when empty). False when all
    /// attempts failed; the device's lastFailure() then tells why the last one did (Crc for a
    /// page whose CRC did not close, the line's cause otherwise).
    bool readNext(QByteArray& image, const QByteArray& password, bool* finished, int* percent);

    /// Reads `length` bytes from `address` after reselect(), checking the CRC at every page end;
    /// up to 8 attempts 100 ms apart. A length of 0 or less succeeds without traffic. Failure
    /// causes as for readNext().
    bool readBlock(int address, int length, const QByteArray& password, QByteArray* data);

private:
    /// Reads `length` bytes from `address` in one transfer and appends the pages whose CRC
    /// closes to `data`, up to the first that does not; a stretch ending inside a page appends
    /// that part unchecked. A new read sends its `header` (command, address, password) in the
    /// same transfer, and its first CRC covers the command and address too; an empty header goes
    /// on with the open read. False on a line failure or a CRC error, recorded on the device.
    bool readPages(int address, int length, const QByteArray& header, QByteArray& data);
    QByteArray commandBytes(int address) const;
    /// Notes the line's reason for a failed transfer; always false.
    bool lineFailed();

    TabletDevice& m_device;
    const quint8 m_command;
    const int m_imageSize;
    bool& m_continues;
    QDateTime& m_readStart;
    /// Why the last transfer failed, for the debug log.
    QString m_failure;
};
