/*
 * Opens a DS2490 through libusb and carries control, bulk and interrupt transfers to it, turning
 * libusb's return codes into the transport's results. open creates a private libusb context, picks
 * a device by vendor and product id and port path, opens it, claims interface 0 with kernel-driver
 * auto-detach, selects the alternate setting and clears the halts of the three endpoints. From
 * then on the object owns the context and the handle and frees them in reverse order on
 * destruction. Bulk and interrupt transfers share transfer, which cuts the buffer to the bytes
 * actually moved.
 */
#include "usb/LibusbTransport.h"

#include <libusb.h>

namespace {

constexpr int interfaceNumber = 0;
constexpr int alternateSetting = 3;
constexpr quint8 vendorOut = LIBUSB_REQUEST_TYPE_VENDOR | LIBUSB_RECIPIENT_DEVICE | LIBUSB_ENDPOINT_OUT;

// Joins the bus number and the chain of hub ports, for example bus 1 through ports 1 and 4 gives
// "1-1.4"; a negative count from libusb leaves the chain empty, giving "1-".
QString portPathOf(libusb_device* device)
{
    quint8 ports[8];
    const int count = libusb_get_port_numbers(device, ports, int(sizeof ports));
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << QString::number(ports[i]);
    return QStringLiteral("%1-%2").arg(libusb_get_bus_number(device)).arg(numbers.join(QLatin1Char('.')));
}

// A descriptor that cannot be read counts as no match.
bool isDs2490(libusb_device* device)
{
    libusb_device_descriptor descriptor{};
    return libusb_get_device_descriptor(device, &descriptor) == 0 && descriptor.idVendor == LibusbTransport::vendorId
        && descriptor.idProduct == LibusbTransport::productId;
}

// Only success, a stall and a vanished device have their own results; every other libusb error, a
// timeout or an I/O error alike, reaches the adapter as Timeout.
UsbTransport::Result resultOf(int code)
{
    switch (code) {
    case LIBUSB_SUCCESS:
        return UsbTransport::Result::Done;
    case LIBUSB_ERROR_PIPE:
        return UsbTransport::Result::Stall;
    case LIBUSB_ERROR_NO_DEVICE:
        return UsbTransport::Result::Gone;
    default:
        return UsbTransport::Result::Timeout;
    }
}

/// The DS2490s attached now, by port path; each device referenced (the caller unreferences).
QList<QPair<QString, libusb_device*>> ds2490s(libusb_context* context)
{
    QList<QPair<QString, libusb_device*>> found;
    libusb_device** list = nullptr;
    // A negative count is a libusb error: the loop does not run, and the list is freed only when
    // it was filled.
    const ssize_t count = libusb_get_device_list(context, &list);
    for (ssize_t i = 0; i < count; ++i)
        if (isDs2490(list[i]))
            found.append({portPathOf(list[i]), libusb_ref_device(list[i])});
    if (count >= 0)
        libusb_free_device_list(list, 1);
    return found;
}

} // namespace

LibusbTransport::LibusbTransport(libusb_context* context, libusb_device_handle* handle, const QString& path)
    : m_context(context)
    , m_handle(handle)
    , m_path(path)
{ }

// The interface is released only when open got as far as claiming it; the handle is closed before
// the context it belongs to is ended.
LibusbTransport::~LibusbTransport()
{
    if (m_claimed)
        libusb_release_interface(m_handle, interfaceNumber);
    libusb_close(m_handle); // the kernel driver is attached again (auto detach)
    libusb_exit(m_context);
}

std::unique_ptr<LibusbTransport> LibusbTransport::open(const QString& portPath, QString* error, bool* busy)
{
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0) {
        *error = QStringLiteral("USB cannot be used (libusb did not start)");
        return nullptr;
    }
    libusb_device* device = nullptr;
    // The first match, or the first one listed when no path is given, gets an extra reference; the
    // list's reference is dropped for every entry, so only the chosen device stays referenced.
    for (const auto& found : ds2490s(context)) {
        if (!device && (portPath.isEmpty() || found.first == portPath))
            device = libusb_ref_device(found.second);
        libusb_unref_device(found.second);
    }
    if (!device) {
        *error = portPath.isEmpty() ? QStringLiteral("no DS2490 USB adapter is attached")
                                    : QStringLiteral("no DS2490 USB adapter at USB port %1").arg(portPath);
        libusb_exit(context);
        return nullptr;
    }
    // The path is read while the reference is still held, so the error messages below can name the
    // port even when opening fails.
    const QString path = portPathOf(device);
    libusb_device_handle* handle = nullptr;
    const int opened = libusb_open(device, &handle);
    libusb_unref_device(device);
    if (opened != 0) {
        *error = opened == LIBUSB_ERROR_ACCESS
            ? QStringLiteral("no access to the DS2490 USB adapter at %1: install the udev rule "
                             "60-kvmorvane-ds2490.rules (or join the plugdev group) and plug the adapter in again")
                  .arg(path)
            : QStringLiteral("the DS2490 USB adapter at %1 cannot be opened (%2)")
                  .arg(path, QString::fromUtf8(libusb_strerror(opened)));
        libusb_exit(context);
        return nullptr;
    }
    // The object takes the context and handle before the claim, so every later failure closes both
    // through its destructor.
    std::unique_ptr<LibusbTransport> transport(new LibusbTransport(context, handle, path));
    libusb_set_auto_detach_kernel_driver(handle, 1);
    const int claim = libusb_claim_interface(handle, interfaceNumber);
    if (claim != 0) {
        *busy = claim == LIBUSB_ERROR_BUSY;
        *error = claim == LIBUSB_ERROR_BUSY
            ? QStringLiteral("the DS2490 USB adapter at %1 is in use by another program").arg(path)
            : QStringLiteral("the DS2490 USB adapter at %1 cannot be claimed (%2)")
                  .arg(path, QString::fromUtf8(libusb_strerror(claim)));
        return nullptr;
    }
    // Set straight after the claim, so a refused alternate setting still releases the interface on
    // destruction.
    transport->m_claimed = true;
    const int alternate = libusb_set_interface_alt_setting(handle, interfaceNumber, alternateSetting);
    if (alternate != 0) {
        *error = QStringLiteral("the DS2490 USB adapter at %1 refuses its alternate setting (%2)")
                     .arg(path, QString::fromUtf8(libusb_strerror(alternate)));
        return nullptr;
    }
    // Any halt left on these endpoints is cleared before the first transfer; a failed clear is
    // ignored.
    for (Endpoint endpoint : {InterruptIn, BulkOut, BulkIn})
        transport->clearHalt(endpoint);
    return transport;
}

QStringList LibusbTransport::attached()
{
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0)
        return {};
    QStringList paths;
    for (const auto& found : ds2490s(context)) {
        paths << found.first;
        libusb_unref_device(found.second);
    }
    libusb_exit(context);
    // Sorted as text, so "1-10" comes before "1-2".
    paths.sort();
    return paths;
}

UsbTransport::Result LibusbTransport::control(quint8 request, quint16 value, quint16 index, int timeoutMs)
{
    // A vendor request to the device with no data stage; libusb returns a byte count of zero or
    // more on success and a negative code on failure, which alone is mapped.
    const int sent = libusb_control_transfer(m_handle, vendorOut, request, value, index, nullptr, 0, uint(timeoutMs));
    return resultOf(sent < 0 ? sent : 0);
}

UsbTransport::Result LibusbTransport::transfer(quint8 endpoint, bool interrupt, QByteArray* data, int timeoutMs)
{
    int moved = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(data->data());
    const int code = interrupt
        ? libusb_interrupt_transfer(m_handle, endpoint, bytes, data->size(), &moved, uint(timeoutMs))
        : libusb_bulk_transfer(m_handle, endpoint, bytes, data->size(), &moved, uint(timeoutMs));
    // Cut to the bytes moved whatever the code, so a timed-out read can still hand back the part
    // that arrived.
    data->truncate(moved);
    return resultOf(code);
}

UsbTransport::Result LibusbTransport::bulkOut(const QByteArray& data, int timeoutMs)
{
    // The copy gives transfer a writable buffer it may shorten; a write reported done but short,
    // such as 60 of 64 bytes, is turned into Timeout.
    QByteArray copy = data;
    const int size = copy.size();
    const Result result = transfer(BulkOut, false, &copy, timeoutMs);
    return result == Result::Done && copy.size() != size ? Result::Timeout : result;
}

UsbTransport::Result LibusbTransport::bulkIn(int maxLength, int timeoutMs, QByteArray* data)
{
    // The buffer's size is the most bytes a read may return.
    data->resize(maxLength);
    return transfer(BulkIn, false, data, timeoutMs);
}

UsbTransport::Result LibusbTransport::interruptIn(int maxLength, int timeoutMs, QByteArray* data)
{
    data->resize(maxLength);
    return transfer(InterruptIn, true, data, timeoutMs);
}

bool LibusbTransport::clearHalt(Endpoint endpoint)
{
    return libusb_clear_halt(m_handle, endpoint) == 0;
}

bool LibusbTransport::resetDevice()
{
    // The port reset keeps the address; the interface must be selected again afterwards.
    if (libusb_reset_device(m_handle) != 0)
        return false;
    return libusb_set_interface_alt_setting(m_handle, interfaceNumber, alternateSetting) == 0;
}
