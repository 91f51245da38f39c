/*
 * Builds the two port-table entries that open a real DS2490: "usb" through libusb, listing
 * attached adapters as "usb:" plus their port path, and "usb-socket" through an emulator's Unix
 * socket. Both pass their transport to setUp, which wraps it in a Ds2490Adapter and runs setup
 * before handing the adapter out.
 */
#include "usb/UsbPort.h"

#include "usb/Ds2490Adapter.h"
#include "usb/LibusbTransport.h"
#include "usb/SocketTransport.h"

namespace {

/// The adapter over `transport`, set up; null with the reason when it does not answer.
std::shared_ptr<OneWireAdapter> setUp(std::unique_ptr<UsbTransport> transport, const QString& name, QString* error)
{
    // A null transport means the open call has already written the reason into error.
    if (!transport)
        return nullptr;
    auto adapter = std::make_shared<Ds2490Adapter>(std::move(transport), name);
    // On a failed setup the adapter, and with it the transport, is freed when this returns.
    if (!adapter->setup()) {
        *error = QStringLiteral("the DS2490 adapter at %1 does not answer (%2)")
                     .arg(name, OneWireAdapter::statusText(adapter->status()));
        return nullptr;
    }
    return adapter;
}

} // namespace

namespace UsbPort {

OneWireBackend backend()
{
    OneWireBackend entry;
    entry.name = QStringLiteral("usb");
    entry.open = [](const QString& portPath, QString* error, bool* busy) -> std::shared_ptr<OneWireAdapter> {
        std::unique_ptr<LibusbTransport> transport = LibusbTransport::open(portPath, error, busy);
        // For example "USB 1-1.4", which the adapter's description and setUp's error message show.
        const QString name = transport ? QStringLiteral("USB ") + transport->portPath() : QString();
        return setUp(std::move(transport), name, error);
    };
    entry.list = [] {
        QStringList ports;
        for (const QString& path : LibusbTransport::attached())
            ports << QStringLiteral("usb:") + path;
        return ports;
    };
    return entry;
}

OneWireBackend socketBackend()
{
    OneWireBackend entry;
    entry.name = QStringLiteral("usb-socket");
    entry.open = [](const QString& path, QString* error, bool*) -> std::shared_ptr<OneWireAdapter> {
        // The socket path also names the adapter; busy is never set here.
        return setUp(SocketTransport::open(path, error), path, error);
    };
    return entry;
}

} // namespace UsbPort
