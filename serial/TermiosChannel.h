#pragma once

#include "serial/ByteChannel.h"

#include <memory>

/// A terminal device in raw mode (8N1, no flow control, no echo) held exclusively, with DTR and
/// RTS raised to power the adapter and the FTDI low-latency flag asked for where the port
/// allows it.
class TermiosChannel : public ByteChannel
{
public:
    /// Opens `path`; null with a clear reason in `error` when it is missing, busy (`busy` set),
    /// not a terminal or not accessible.
    static std::unique_ptr<TermiosChannel> open(const QString& path, QString* error, bool* busy);
    ~TermiosChannel() override;

    bool write(const QByteArray& bytes) override;
    QByteArray read(int count, int timeoutMs) override;
    void drain() override;
    void discardInput() override;
    bool setBaud(int baud) override;
    void sendBreak() override;
    void powerCycle(int offMs) override;
    void sleep(int ms) override;
    bool isGone() const override { return m_gone; }

private:
    explicit TermiosChannel(int fd)
        : m_fd(fd)
    { }
    /// Notes whether the last call's error means the device went away.
    void noteError(int error);

    int m_fd;
    bool m_gone = false;
};
