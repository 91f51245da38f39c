/*
 * Drives the DS1925 over a TabletDevice line. Most operations go out as a frame (66h, a length, a
 * sub-command and its parameters) that the logger confirms with an inverted CRC-16. Commands then
 * get a strong-pullup pulse and a result byte, which runCommand sorts into done, refused or
 * failed. Reads map an address to the chip's target form and fetch page by page, checking each
 * page's CRC. LineRetry repeats failed attempts, and m_failure keeps a text for warnings.
 */
#include "loggers/Ds1925Protocol.h"

#include "loggers/Ds1925Image.h"
#include "loggers/ImageBytes.h"
#include "loggers/LineRetry.h"
#include "onewire/TMDriver.h"
#include "onewire/TabletDevice.h"

#include <QDebug>

namespace {

constexpr quint8 frameCommand = 0x66;
constexpr quint8 writeScratchpadCommand = 0x0F;
constexpr quint8 readScratchpadCommand = 0xAA;
constexpr int byteAddressEnd = 0x240;
constexpr int readPulseMs = 5;
constexpr int copyPulseMs = 5;
constexpr quint8 invalidPassword = 0x11;

bool succeeded(quint8 result)
{
    return result == 0xAA || result == 0x55;
}

// Result bytes that answer the command for good: not done (FFh) and a garbled line are worth
// another attempt, a refused password, a running mission or a bad parameter are not.
bool refused(quint8 result)
{
    return result == invalidPassword || result == 0x22 || result == 0x33 || result == 0x44 || result == 0x77;
}

// The cause behind a result byte that is not a success.
DeviceFailure causeOf(quint8 result)
{
    // Only the invalid-password result gets its own cause; every other non-success counts as a
    // line fault.
    return result == invalidPassword ? DeviceFailure::PasswordRefused : DeviceFailure::LineFault;
}

} // namespace

bool Ds1925Protocol::startRead(int address, const QByteArray& password)
{
    // There are three target forms. Below 0x240 the target is the byte address itself. Up to
    // logStart it is a 32-byte page number flagged 8000h, with the bytes before the address
    // skipped. In the log it is a 64-byte page counted in 32-byte units and flagged C000h. For
    // example, 0x0250 gives 8012h and skips 16 bytes, and 0x1050 gives page 0x1040, target C082h,
    // skipping 16.
    int ta = address;
    m_skip = 0;
    m_pageLength = 32;
    if (address >= Ds1925Protocol::logStart) {
        const int pageStart = logStart + (address - logStart) / 64 * 64;
        m_pageLength = 64;
        m_skip = address - pageStart;
        ta = (pageStart / 32) | 0xC000;
        m_readAddress = pageStart;
    } else if (address >= byteAddressEnd) {
        m_skip = address % 32;
        ta = (address / 32) | 0x8000;
        m_readAddress = address - m_skip;
    } else {
        m_readAddress = address;
    }
    return sendFrame(readMemory, ImageBytes::littleBytes(quint32(ta), 2) + password);
}

bool Ds1925Protocol::readPage(QByteArray& data)
{
    if (m_readAddress >= memoryEnd)
        return false;
    // Bytes left to the end of the current page, with log pages counted from logStart. A
    // byte-address read at 0x205 gets 27 bytes, then pages of 32.
    const int length = m_pageLength - (m_readAddress - (m_readAddress >= logStart ? logStart : 0)) % m_pageLength;
    QByteArray page;
    // The read's result byte carries nothing the CRC does not check better; it comes in the
    // same block as the page.
    if (!powerPulse(readPulseMs) || !readBytes(1 + length + 2, page))
        return false;
    page.remove(0, 1);
    if (!crcCloses(page))
        return false;
    // Only the first page loses its skipped lead bytes, and the two CRC bytes are left out.
    data.append(page.mid(m_skip, length - m_skip));
    m_skip = 0;
    m_readAddress += length;
    return true;
}

bool Ds1925Protocol::readIdentification(const QByteArray& password, QByteArray* registerPage)
{
    return m_device.selectRetry()
        && readBlock(Ds1925Image::registerPage, Ds1925Image::registersEnd - Ds1925Image::registerPage, password,
                     registerPage);
}

bool Ds1925Protocol::readBlock(int address, int length, const QByteArray& password, QByteArray* data)
{
    const bool read = LineRetry::run(m_device, LineRetry::Pause::AfterEachFailure, [&] {
        QByteArray block;
        // lineFailed() returns false, so a failed reselect still fails the attempt but records the
        // line's status text. Each attempt starts a fresh block, and data is set only once the
        // whole length is read.
        bool ok = (m_device.reselect() || lineFailed()) && startRead(address, password);
        while (ok && block.size() < length)
            ok = readPage(block);
        if (ok)
            *data = block.left(length);
        return ok;
    });
    if (read)
        return true;
    qWarning().noquote()
        << QStringLiteral("Warning: Ds1925Protocol::readBlock: 0x%1 failed;").arg(address, 4, 16, QLatin1Char('0'))
        << m_failure;
    return false;
}

bool Ds1925Protocol::writeMemory(int address, const QByteArray& bytes, const QByteArray& fullPassword)
{
    return LineRetry::run(m_device, LineRetry::Pause::AfterEachFailure,
                          [&] { return writeOnce(address, bytes, fullPassword); });
}

bool Ds1925Protocol::writeScratchpad(int address, const QByteArray& bytes)
{
    QByteArray out;
    out.append(char(writeScratchpadCommand));
    out.append(ImageBytes::littleBytes(quint32(address), 2));
    out.append(bytes);
    return m_device.reselect() && m_device.writeBlock(out);
}

bool Ds1925Protocol::writeOnce(int address, const QByteArray& bytes, const QByteArray& fullPassword)
{
    if (!writeScratchpad(address, bytes) || !m_device.reselect() || !m_device.writeByte(readScratchpadCommand))
        return false;
    // The scratchpad must hold what was sent, at the address sent, before it is copied.
    QByteArray readBack;
    if (!readBytes(3 + bytes.size(), readBack))
        return false;
    // The end/status byte holds the last byte's offset within its 32-byte page: 4 bytes at 0x0210
    // end at 13h.
    const quint8 endingOffset = quint8((address + bytes.size() - 1) & 0x1F);
    if (readBack.left(2) != ImageBytes::littleBytes(quint32(address), 2) || quint8(readBack[2]) != endingOffset
        || readBack.mid(3) != bytes)
        return m_device.setFailure(DeviceFailure::Crc);
    // Only Done counts; a Refused copy fails this attempt just as a line fault does.
    return runCommand(copyScratchpad, readBack.left(3) + fullPassword, copyPulseMs) == Outcome::Done;
}

bool Ds1925Protocol::command(quint8 sub, const QByteArray& parameters, int pulseMs)
{
    // A refusal ends the attempts as a success would.
    Outcome outcome = Outcome::Failed;
    LineRetry::run(m_device, LineRetry::Pause::AfterEachFailure, [&] {
        outcome = runCommand(sub, parameters, pulseMs);
        return outcome != Outcome::Failed;
    });
    return outcome == Outcome::Done;
}

bool Ds1925Protocol::measure(quint8 sub, int pulseMs, quint16* value)
{
    Outcome outcome = Outcome::Failed;
    QByteArray reply;
    LineRetry::run(m_device, LineRetry::Pause::AfterEachFailure, [&] {
        outcome = runCommand(sub, QByteArray(), pulseMs);
        reply.clear();
        // Two value bytes and their CRC follow the result byte. A bad CRC turns the attempt into a
        // failure, so it is repeated.
        if (outcome == Outcome::Done && !(readBytes(4, reply) && crcCloses(reply)))
            outcome = Outcome::Failed;
        return outcome != Outcome::Failed;
    });
    if (outcome != Outcome::Done)
        return false;
    *value = quint16(ImageBytes::little(reply, 0, 2));
    return true;
}

Ds1925Protocol::Outcome Ds1925Protocol::runCommand(quint8 sub, const QByteArray& parameters, int pulseMs)
{
    quint8 result = 0;
    // The order is frame, then the pulse for pulseMs, then one touched FFh whose answer is the
    // result byte.
    if (!m_device.reselect() || !sendFrame(sub, parameters) || !powerPulse(pulseMs)
        || !m_device.touchByte(0xFF, result))
        return Outcome::Failed;
    if (succeeded(result))
        return Outcome::Done;
    // The cause is recorded for refusals and failures alike, so after retries it is the last
    // attempt's cause.
    m_device.setFailure(causeOf(result));
    return refused(result) ? Outcome::Refused : Outcome::Failed;
}

bool Ds1925Protocol::sendFrame(quint8 sub, const QByteArray& parameters)
{
    QByteArray frame;
    frame.append(char(frameCommand));
    // The length byte counts the sub-command and its parameters. A measure with no parameters
    // sends 66h 01h and the sub-command.
    frame.append(char(1 + parameters.size()));
    frame.append(char(sub));
    frame.append(parameters);
    // The logger answers the inverted CRC of the whole frame, password included.
    QByteArray echo;
    if (!m_device.touchBlock(frame + QByteArray(2, char(0xFF)), echo))
        return lineFailed();
    // The two FFh slots collect the CRC; an echo of the wrong length cannot hold it.
    if (echo.size() != frame.size() + 2)
        return m_device.setFailure(DeviceFailure::Crc);
    return crcCloses(frame + echo.right(2));
}

bool Ds1925Protocol::powerPulse(int ms)
{
    // The pullup goes on before the FFh byte and back to normal after the wait. A failure at
    // either step records the line's status text.
    if (!m_device.setStrongPullup(TMLevelStrongPullup) || !m_device.writeByte(0xFF))
        return lineFailed();
    m_device.waitMs(ms);
    return m_device.setStrongPullup(TMLevelNormal) || lineFailed();
}

bool Ds1925Protocol::readBytes(int count, QByteArray& out)
{
    QByteArray read;
    if (!m_device.touchBlock(QByteArray(count, char(0xFF)), read))
        return lineFailed();
    // Appended rather than replaced; every caller starts from an empty array.
    out.append(read);
    return true;
}

bool Ds1925Protocol::lineFailed()
{
    // Returns false, so it can end a condition while keeping the line's status text for the
    // warning.
    m_failure = m_device.lineStatusText();
    return false;
}

bool Ds1925Protocol::crcCloses(const QByteArray& bytesWithCrc)
{
    // Data followed by their inverted CRC-16 leave this constant in the CRC register.
    if (TabletDevice::crc16(bytesWithCrc, 0) == 0xB001)
        return true;
    m_failure = QStringLiteral("CRC error");
    return m_device.setFailure(DeviceFailure::Crc);
}
