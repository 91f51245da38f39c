#pragma once

#include <QByteArray>

/// The messages of the DS2490 socket transport, in either direction: one type byte, a 16-bit
/// little-endian payload length, the payload. Requests: 'C' control (request byte, value and
/// index 16-bit LE), 'O' bulk out (the data), 'I' bulk in and 'S' interrupt in (largest length
/// and timeout in ms, 16-bit LE), 'W' wait (ms, 16-bit LE: line time passes on the device's
/// side, so an emulator on a virtual clock moves it). Answers: 'A' (one status byte: 0 done,
/// 1 stall, 2 timeout) to 'C', 'O' and 'W', 'D' (the bytes received) to 'I' and 'S'.
namespace UsbSocketMessages {

enum Type : char {
    Control = 'C',
    BulkOut = 'O',
    BulkIn = 'I',
    InterruptIn = 'S',
    Wait = 'W',
    Status = 'A',
    Data = 'D'
};
enum StatusCode : quint8 { Done = 0, Stall = 1, Timeout = 2 };

struct Message
{
    char type = 0;
    QByteArray payload;
};

QByteArray encode(char type, const QByteArray& payload);
QByteArray le16(int value);
int le16At(const QByteArray& bytes, int at);

/// Writes the whole message to the stream socket `fd`; false when the peer is gone.
bool write(int fd, char type, const QByteArray& payload);
/// Reads one message, waiting at most `timeoutMs` (-1: no limit). 1 read, 0 timed out,
/// -1 the peer is gone or sent a message that cannot be whole.
int read(int fd, int timeoutMs, Message* message);

} // namespace UsbSocketMessages
