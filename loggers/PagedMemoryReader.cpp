#include "loggers/PagedMemoryReader.h"

#include "onewire/TabletDevice.h"

#include <QDebug>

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
        if (!done) {
            qWarning().noquote() << QStringLiteral("Warning: PagedMemoryReader::readNext: 0x%1 failed;").arg(image.size(), 4, 16, QLatin1Char('0'))
                                 << failure;
            return false;
        }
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
                QByteArray rest;
                ok = device.touchBlock(QByteArray(length - block.size(), char(0xFF)), rest) || lineFailed();
                block.append(rest);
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
    qWarning().noquote() << QStringLiteral("Warning: PagedMemoryReader::readBlock: 0x%1 failed;").arg(address, 4, 16, QLatin1Char('0'))
                         << failure;
    return false;
}

bool PagedMemoryReader::sendHeader(int address, const QByteArray& password)
{
    return device.writeBlock(commandBytes(address) + password) || lineFailed();
}

bool PagedMemoryReader::readChecked(int count, quint16 crc, QByteArray& data)
{
    QByteArray page;
    if (!device.touchBlock(QByteArray(count + 2, char(0xFF)), page))
        return lineFailed();
    // The logger sends the CRC inverted: run them back through the CRC and expect zero.
    QByteArray check = page.left(count);
    check.append(char(~quint8(page.at(count))));
    check.append(char(~quint8(page.at(count + 1))));
    if (TabletDevice::crc16(check, crc) != 0) {
        failure = QStringLiteral("CRC error");
        return false;
    }
    data.append(page.left(count));
    return true;
}

bool PagedMemoryReader::lineFailed()
{
    failure = device.lineStatusText();
    return false;
}

QByteArray PagedMemoryReader::commandBytes(int address) const
{
    QByteArray bytes;
    bytes.append(char(command));
    bytes.append(char(address & 0xFF));
    bytes.append(char((address >> 8) & 0xFF));
    return bytes;
}
