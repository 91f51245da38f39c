#pragma once

#include "line/UsbTransport.h"

#include <QString>

#include <atomic>

/// Serves a USB device (the DS2490 emulator) on a Unix stream socket, one connection at a time,
/// in the messages of line/UsbSocketMessages.h. A message of an unknown type or with a
/// wrong payload closes the connection; the next one is then accepted.
class UsbSocketServer
{
public:
    explicit UsbSocketServer(UsbTransport& device)
        : m_device(device)
    { }
    ~UsbSocketServer();
    UsbSocketServer(const UsbSocketServer&) = delete;
    UsbSocketServer& operator=(const UsbSocketServer&) = delete;

    /// Creates the socket at `path` (a stale socket there is replaced).
    bool listen(const QString& path, QString* error);
    /// Serves until stop() is called (from another thread).
    void run();
    void stop();

private:
    /// Answers one connection's requests until it closes or misbehaves.
    void serve(int connection);
    /// The answer to one request; false for a request that cannot be answered.
    bool answer(int connection, char type, const QByteArray& payload);

    UsbTransport& m_device;
    int m_listener = -1;
    QString m_socketPath;
    std::atomic<bool> m_stopping{false};
};
