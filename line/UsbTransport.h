#pragma once

#include <QByteArray>
#include <QtGlobal>

/// The four USB transfers a DS2490 backend makes, each bounded by a timeout: a vendor control
/// request on endpoint 0, bulk out to endpoint 2, bulk in from endpoint 3 and interrupt in from
/// endpoint 1. Implementations: libusb (a real adapter), a socket (an emulator in another
/// process) and the in-process emulator. Clearing a halt and resetting the device exist only
/// on a real bus; elsewhere they do nothing and say so.
class UsbTransport
{
public:
    enum class Result { Done, Stall, Timeout, Gone };
    enum Endpoint : quint8 { InterruptIn = 0x81, BulkOut = 0x02, BulkIn = 0x83 };

    UsbTransport() = default;
    virtual ~UsbTransport() = default;
    UsbTransport(const UsbTransport&) = delete;
    UsbTransport& operator=(const UsbTransport&) = delete;

    /// Vendor request to the device (bmRequestType 40h, no data stage).
    virtual Result control(quint8 request, quint16 value, quint16 index, int timeoutMs) = 0;
    virtual Result bulkOut(const QByteArray& data, int timeoutMs) = 0;
    /// Up to `maxLength` bytes into `data` (emptied first).
    virtual Result bulkIn(int maxLength, int timeoutMs, QByteArray* data) = 0;
    virtual Result interruptIn(int maxLength, int timeoutMs, QByteArray* data) = 0;

    /// Clears a stalled endpoint; false when the transport cannot.
    virtual bool clearHalt(Endpoint) { return false; }
    /// Resets the device on the bus (it keeps its address); false when the transport cannot.
    virtual bool resetDevice() { return false; }
    /// Waits `ms` milliseconds of line time (an emulator on a virtual clock moves the clock).
    virtual void sleep(int ms);
    /// Milliseconds on the clock the transfers take their time from: the computer's steady
    /// clock, or an emulator's virtual one. Deadlines of the backend are measured on it.
    virtual qint64 clockMs();
};
