#pragma once

#include "line/UsbTransport.h"

#include <QString>
#include <QStringList>

#include <memory>

struct libusb_context;
struct libusb_device_handle;

/// The four transfers over libusb on a DS2490 (04FA:2490): no adapter logic, only the
/// transfers, clearing halts and resetting the device. Opening takes the interface from the
/// kernel's driver (given back on close) and selects alternate setting 3.
class LibusbTransport : public UsbTransport
{
public:
    static constexpr quint16 vendorId = 0x04FA;
    static constexpr quint16 productId = 0x2490;

    ~LibusbTransport() override;

    /// The DS2490 at the USB port path `portPath` ("1-1.4"), or the first one found when it is
    /// empty; null with a clear reason in `error` (`busy` set when another program holds it).
    static std::unique_ptr<LibusbTransport> open(const QString& portPath, QString* error, bool* busy);
    /// USB port paths ("BUS-PORT.PORT...") of the DS2490s attached now.
    static QStringList attached();
    QString portPath() const { return m_path; }

    Result control(quint8 request, quint16 value, quint16 index, int timeoutMs) override;
    Result bulkOut(const QByteArray& data, int timeoutMs) override;
    Result bulkIn(int maxLength, int timeoutMs, QByteArray* data) override;
    Result interruptIn(int maxLength, int timeoutMs, QByteArray* data) override;
    bool clearHalt(Endpoint endpoint) override;
    bool resetDevice() override;

private:
    LibusbTransport(libusb_context* context, libusb_device_handle* handle, const QString& path);
    Result transfer(quint8 endpoint, bool interrupt, QByteArray* data, int timeoutMs);

    libusb_context* m_context;
    libusb_device_handle* m_handle;
    QString m_path;
    bool m_claimed = false;
};
