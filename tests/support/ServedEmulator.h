#pragma once

#include "sim/Ds2490Emulator.h"
#include "sim/UsbSocketServer.h"

#include <QTemporaryDir>

#include <thread>

/// A DS2490 emulator served on a socket by a thread of the test. The test thread may touch the
/// emulator and its bus only while no transfer is under way (every transfer waits for its answer).
struct ServedEmulator
{
    explicit ServedEmulator(std::shared_ptr<SimBus> bus, unsigned modes = Ds2490Emulator::Prompt)
        : emulator(std::move(bus), modes)
        , server(emulator)
    {
        path = folder.filePath(QStringLiteral("ds2490.socket"));
        QString error;
        if (server.listen(path, &error))
            serving = std::thread([this] { server.run(); });
    }
    ~ServedEmulator() { shutDown(); }
    /// Stops serving: the connection closes, as when the adapter is pulled out.
    void shutDown()
    {
        server.stop();
        if (serving.joinable())
            serving.join();
    }

    QTemporaryDir folder;
    Ds2490Emulator emulator;
    UsbSocketServer server;
    QString path;
    std::thread serving;
};
