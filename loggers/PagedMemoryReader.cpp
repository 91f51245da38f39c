#include "loggers/PagedMemoryReader.h"

#include "onewire/TabletDevice.h"

namespace {

constexpr int pageSize = 32;
constexpr int attempts = 8;
constexpr int retryPauseMs = 100;
// The read time keeps moving while only the first pages (up to the register page) are held.
constexpr int readStartBytes = 513;

} // namespace

PagedMemoryReader::PagedMemoryReader(TabletDevice& device, quint8 command, int imageSize, bool& continues,
                                     QDateTime& readStart)
    : device(device), command(command), imageSize(imageSize), continues(continues), readStart(readStart)
{
}

bool PagedMemoryReader::readNext(QByteArray& image, const QByteArray& password, bool* finished, int* percent)
{
    const bool complete = image.size() > imageSize - 1;
    if (finished)
        *finished = complete;
    if (image.size() < readStartBytes)
        readStart = QDateTime::currentDateTime();

    if (complete) {
        image.truncate(imageSize);
        continues = false;
    } else {
        bool done = false;
        for (int attempt = 0; attempt < attempts && !done; ++attempt) {
            const int sizeBefore = image.size();
            if (continues) {
                // The open read goes on with the next page; its CRC covers the page alone.
                done = readChecked(pageSize, 0, image);
                continues = done;
            } else {
                const int address = image.size();
                done = device.select() && sendHeader(address, password)
                    && readChecked(pageSize, TabletDevice::crc16(commandBytes(address)), image);
                continues = done;
            }
            if (!done) {
                image.truncate(sizeBefore);
                device.waitMs(retryPauseMs);
            }
        }
        if (!done)
            return false;
    }
    if (percent)
        *percent = int(qint64(image.size()) * 100 / imageSize);
    return true;
}

bool PagedMemoryReader::readBlock(int address, int length, const QByteArray& password, QByteArray* data)
{
    if (length <= 0) {
        data->clear();
        return true;
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QByteArray block;
        bool ok = device.reselect() && sendHeader(address, password);
        quint16 crc = TabletDevice::crc16(commandBytes(address));
        while (ok && block.size() < length) {
            const int pageLeft = pageSize - ((address + block.size()) % pageSize);
            if (length - block.size() < pageLeft) {
                // A read that stops inside a page never reaches that page's CRC.
                for (int i = block.size(); ok && i < length; ++i) {
                    quint8 byte = 0;
                    ok = device.touchByte(0xFF, byte);
                    block.append(char(byte));
                }
                break;
            }
            ok = readChecked(pageLeft, crc, block);
            crc = 0;
        }
        if (ok) {
            *data = block;
            return true;
        }
        device.waitMs(retryPauseMs);
    }
    return false;
}

bool PagedMemoryReader::sendHeader(int address, const QByteArray& password)
{
    const QByteArray header = commandBytes(address) + password;
    for (char byte : header)
        if (!device.writeByte(quint8(byte)))
            return false;
    return true;
}

bool PagedMemoryReader::readChecked(int count, quint16 crc, QByteArray& data)
{
    QByteArray page;
    for (int i = 0; i < count + 2; ++i) {
        quint8 byte = 0;
        if (!device.touchByte(0xFF, byte))
            return false;
        page.append(char(byte));
    }
    // The logger sends the CRC inverted: run them back through the CRC and expect zero.
    QByteArray check = page.left(count);
    check.append(char(~quint8(page.at(count))));
    check.append(char(~quint8(page.at(count + 1))));
    if (TabletDevice::crc16(check, crc) != 0)
        return false;
    data.append(page.left(count));
    return true;
}

QByteArray PagedMemoryReader::commandBytes(int address) const
{
    QByteArray bytes;
    bytes.append(char(command));
    bytes.append(char(address & 0xFF));
    bytes.append(char((address >> 8) & 0xFF));
    return bytes;
}
