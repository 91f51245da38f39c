#pragma once

#include "line/UsbTransport.h"

#include <QString>

#include <memory>

/// The four transfers carried over a Unix stream socket to a DS2490 emulator in another
/// process (the messages of line/UsbSocketMessages.h). An answer that does not come
/// within the transfer's timeout and a second closes the connection: the stream could no
/// longer be trusted, and every later transfer reports the adapter gone. Waits are carried to
/// the emulator, which lets its own clock pass.
class SocketTransport : public UsbTransport
{
public:
    ~SocketTransport() override;

    /// Connects to the socket at `path`; null with a clear reason in `error`.
    static std::unique_ptr<SocketTransport> open(const QString& path, QString* error);

    Result control(quint8 request, quint16 value, quint16 index, int timeoutMs) override;
    Result bulkOut(const QByteArray& data, int timeoutMs) override;
    Result bulkIn(int maxLength, int timeoutMs, QByteArray* data) override;
    Result interruptIn(int maxLength, int timeoutMs, QByteArray* data) override;
    /// The wait goes to the emulator: its clock, virtual or not, is the line's.
    void sleep(int ms) override;

private:
    explicit SocketTransport(int fd)
        : m_fd(fd)
    { }
    /// Sends a request and waits for its answer of type `answerType`.
    Result ask(char type, const QByteArray& payload, char answerType, int timeoutMs, QByteArray* answer);
    Result statusAnswer(char type, const QByteArray& payload, int timeoutMs);
    Result dataAnswer(char type, int maxLength, int timeoutMs, QByteArray* data);
    void close();

    int m_fd;
};
