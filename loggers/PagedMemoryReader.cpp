#include "loggers/PagedMemoryReader.h"

#include "loggers/ImageBytes.h"
#include "loggers/LineRetry.h"
#include "onewire/TabletDevice.h"

#include <QDebug>
#include <QVector>

namespace {

constexpr int pageSize = 32;
// Pages asked for in one transfer: an adapter with a fixed cost per transfer fills its packets
// (15 pages with their CRCs are 510 bytes, just under eight 64-byte blocks) while a step of the
// full read stays short enough for the progress window.
constexpr int pagesPerTransfer = 15;
// The read time keeps moving while only the first pages (up to the register page) are held.
constexpr int readStartBytes = 513;

} // namespace

PagedMemoryReader::PagedMemoryReader(TabletDevice& device, quint8 command, int imageSize, bool& continues,
                                     QDateTime& readStart)
    : m_device(device)
    , m_command(command)
    , m_imageSize(imageSize)
    , m_continues(continues)
    , m_readStart(readStart)
{ }

bool PagedMemoryReader::readNext(QByteArray& image, const QByteArray& password, bool* finished, int* percent)
{
    const bool complete = image.size() > m_imageSize - 1;
    if (finished)
        *finished = complete;
    if (image.size() < readStartBytes)
        m_readStart = QDateTime::currentDateTime();

    if (complete) {
        image.truncate(m_imageSize);
        m_continues = false;
    } else {
        const bool done = LineRetry::run(m_device, LineRetry::Pause::AfterEachFailure, [&] {
            const int length
                = qMin(pagesPerTransfer, (m_imageSize - image.size() + pageSize - 1) / pageSize) * pageSize;
            const int address = image.size();
            if (m_continues) {
                // The open read goes on with the next page; its CRC covers the page alone.
                m_continues = readPages(address, length, QByteArray(), image);
            } else {
                m_continues = (m_device.select() || lineFailed())
                    && readPages(address, length, commandBytes(address) + password, image);
            }
            // Pages that passed their CRC stay; after a failure the read starts again behind them.
            return m_continues;
        });
        if (!done) {
            qWarning().noquote() << QStringLiteral("Warning: PagedMemoryReader::readNext: 0x%1 failed;")
                                        .arg(image.size(), 4, 16, QLatin1Char('0'))
                                 << m_failure;
            return false;
        }
    }
    if (percent)
        *percent = int(qint64(image.size()) * 100 / m_imageSize);
    return true;
}

bool PagedMemoryReader::readBlock(int address, int length, const QByteArray& password, QByteArray* data)
{
    if (length <= 0) {
        data->clear();
        return true;
    }
    const bool done = LineRetry::run(m_device, LineRetry::Pause::AfterEachFailure, [&] {
        QByteArray block;
        if (!(m_device.reselect() || lineFailed())
            || !readPages(address, length, commandBytes(address) + password, block))
            return false;
        *data = block;
        return true;
    });
    if (done)
        return true;
    qWarning().noquote()
        << QStringLiteral("Warning: PagedMemoryReader::readBlock: 0x%1 failed;").arg(address, 4, 16, QLatin1Char('0'))
        << m_failure;
    return false;
}

bool PagedMemoryReader::readPages(int address, int length, const QByteArray& header, QByteArray& data)
{
    // One transfer for the whole stretch: each page end is followed by its two CRC bytes; a
    // stretch that stops inside a page never reaches that page's CRC.
    quint16 crc = header.isEmpty() ? 0 : TabletDevice::crc16(commandBytes(address));
    QVector<int> segments;
    int bytes = header.size();
    for (int at = address; at < address + length;) {
        const int segment = qMin(pageSize - at % pageSize, address + length - at);
        at += segment;
        segments.append(segment);
        bytes += segment + (at % pageSize == 0 ? 2 : 0);
    }
    QByteArray read;
    if (!m_device.touchBlock(header + QByteArray(bytes - header.size(), char(0xFF)), read))
        return lineFailed();
    if (read.size() != bytes) {
        m_failure = QStringLiteral("short answer");
        return m_device.setFailure(DeviceFailure::LineFault);
    }
    int from = header.size();
    for (int segment : segments) {
        const bool checked = (address + segment) % pageSize == 0;
        if (checked) {
            // The logger sends the CRC inverted: run it back through the CRC and expect zero.
            QByteArray check = read.mid(from, segment);
            check.append(char(~quint8(read.at(from + segment))));
            check.append(char(~quint8(read.at(from + segment + 1))));
            if (TabletDevice::crc16(check, crc) != 0) {
                m_failure = QStringLiteral("CRC error");
                return m_device.setFailure(DeviceFailure::Crc);
            }
        }
        data.append(read.mid(from, segment));
        from += segment + (checked ? 2 : 0);
        address += segment;
        crc = 0;
    }
    return true;
}

bool PagedMemoryReader::lineFailed()
{
    m_failure = m_device.lineStatusText();
    return false;
}

QByteArray PagedMemoryReader::commandBytes(int address) const
{
    return char(m_command) + ImageBytes::littleBytes(quint32(address), 2);
}
