#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class TabletDevice;

/// The DS1925's line protocol, for its model. Memory and device operations travel in a command
/// frame `66 LEN SUB parameters…` (LEN counts SUB and the parameters, password included); the
/// logger answers the inverted CRC-16 of the frame, the master gives it a power pulse (one FFh
/// byte with strong pull-up armed, then the pull-up held for the command's time), and the
/// logger sends a result byte (AAh or 55h for success) and the command's data.
///
/// Reads address bytes below 0240h directly; above, they name a 32-byte page (TA2 bit 7), and
/// in the log a 64-byte page (TA2 bits 7 and 6). Each page of a read comes after its own power
/// pulse and result byte, with a fresh CRC over the page's data.
class Ds1925Protocol
{
public:
    static constexpr quint8 readMemory = 0x44;
    static constexpr quint8 copyScratchpad = 0x99;
    static constexpr quint8 clearMemory = 0x96;
    static constexpr quint8 startMission = 0xDD;
    static constexpr quint8 stopMission = 0xBB;
    static constexpr quint8 batteryVoltage = 0x33;

    static constexpr int logStart = 0x1000;
    static constexpr int memoryEnd = 0x1FA00;

    explicit Ds1925Protocol(TabletDevice& device)
        : m_device(device)
    { }

    /// Sends the read frame for `address` on an addressed logger; the first readPage() then
    /// delivers the data from `address` to the end of its page.
    bool startRead(int address, const QByteArray& password);
    /// Appends the next page of the open read to `data`; false on a line failure or a bad CRC.
    bool readPage(QByteArray& data);
    /// Address the open read goes on from, and whether its pages are the 64-byte log pages.
    int nextAddress() const { return m_readAddress; }
    bool readsLogPages() const { return m_pageLength == 64; }
    /// Why the last transfer failed ("CRC error", "no presence"), for the debug log.
    const QString& failureText() const { return m_failure; }
    /// Notes the line's reason for a failed transfer or selection; always false.
    bool lineFailed();

    /// The identification: the register page after selectRetry().
    bool readIdentification(const QByteArray& password, QByteArray* registerPage);
    /// `length` bytes from `address` after reselect(); up to 8 attempts 100 ms apart.
    bool readBlock(int address, int length, const QByteArray& password, QByteArray* data);
    /// Writes through the scratchpad (written, read back and checked, then copied with the
    /// full-access password); `bytes` must stay within one 32-byte page. Up to 8 attempts.
    bool writeMemory(int address, const QByteArray& bytes, const QByteArray& fullPassword);
    /// Loads the scratchpad without copying it anywhere.
    bool writeScratchpad(int address, const QByteArray& bytes);
    /// A command answering only its result byte; up to 8 attempts, none after a refusal.
    bool command(quint8 sub, const QByteArray& parameters, int pulseMs);
    /// A command answering a 16-bit value after its result byte; up to 8 attempts.
    bool measure(quint8 sub, int pulseMs, quint16* value);

private:
    enum class Outcome { Done, Refused, Failed };

    bool sendFrame(quint8 sub, const QByteArray& parameters);
    bool powerPulse(int ms);
    Outcome runCommand(quint8 sub, const QByteArray& parameters, int pulseMs);
    bool writeOnce(int address, const QByteArray& bytes, const QByteArray& fullPassword);
    bool readBytes(int count, QByteArray& out);
    bool crcCloses(const QByteArray& bytesWithCrc);

    TabletDevice& m_device;
    /// Why the last transfer failed, for the debug log.
    QString m_failure;
    int m_readAddress = 0;
    int m_pageLength = 32;
    int m_skip = 0;
};
