#include "serial/SerialPort.h"

#include "serial/Ds2480bAdapter.h"
#include "serial/TermiosChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace {

struct UsbId
{
    quint16 vendor;
    quint16 product;
};

// USB IDs assigned to 1-Wire adapters: FTDI with the ECLO product ID.
constexpr UsbId adapterIds[] = {{0x0403, 0xea90}};
// General-purpose USB-serial chips some DS2480B adapters are built on: CH340 ("USB9097"),
// CP2102 (TAI603B), FT232R (LinkUSB). The same chips serve GPS receivers, UPSs and
// microcontroller boards, which opening the port (DTR/RTS) or our bytes would upset.
constexpr UsbId bridgeIds[] = {{0x1a86, 0x7523}, {0x10c4, 0xea60}, {0x0403, 0x6001}};

template <size_t N>
bool listed(const UsbId (&table)[N], quint16 vendor, quint16 product)
{
    for (const UsbId& id : table)
        if (id.vendor == vendor && id.product == product)
            return true;
    return false;
}

quint16 hexFile(const QString& path, bool* ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return 0;
    }
    return quint16(file.read(16).trimmed().toUInt(ok, 16));
}

/// The USB IDs of the device a tty belongs to: the first folder above it that has them.
bool usbIds(const QString& ttyFolder, quint16* vendor, quint16* product)
{
    QDir folder(QFileInfo(ttyFolder + QStringLiteral("/device")).canonicalFilePath());
    for (int up = 0; up < 4 && !folder.isRoot(); ++up) {
        bool vendorOk = false;
        bool productOk = false;
        *vendor = hexFile(folder.filePath(QStringLiteral("idVendor")), &vendorOk);
        *product = hexFile(folder.filePath(QStringLiteral("idProduct")), &productOk);
        if (vendorOk && productOk)
            return true;
        folder.cdUp();
    }
    return false;
}

} // namespace

namespace SerialPort {

bool isAdapterId(quint16 vendor, quint16 product)
{
    return listed(adapterIds, vendor, product);
}

bool isBridgeId(quint16 vendor, quint16 product)
{
    return listed(bridgeIds, vendor, product);
}

QStringList ports(PortKind kind, const QString& sysRoot, const QString& devRoot)
{
    const auto wanted = kind == PortKind::Adapter ? isAdapterId : isBridgeId;
    // Stable names first: /dev/serial/by-id/ links to the ttyUSB devices.
    QMap<QString, QString> stableNames;
    const QDir byId(devRoot + QStringLiteral("/serial/by-id"));
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files, QDir::Name))
        stableNames.insert(QFileInfo(link.symLinkTarget()).fileName(), link.absoluteFilePath());

    QStringList ports;
    const QDir ttys(sysRoot + QStringLiteral("/class/tty"));
    for (const QString& name : ttys.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                              QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        quint16 vendor = 0;
        quint16 product = 0;
        if (usbIds(ttys.filePath(name), &vendor, &product) && wanted(vendor, product))
            ports << QStringLiteral("serial:") + stableNames.value(name, devRoot + QLatin1Char('/') + name);
    }
    return ports;
}

OneWireBackend backend(const QString& sysRoot, const QString& devRoot)
{
    OneWireBackend entry;
    entry.name = QStringLiteral("serial");
    entry.open = [](const QString& device, QString* error, bool* busy) -> std::shared_ptr<OneWireAdapter> {
        if (device.isEmpty()) {
            *error = QStringLiteral("a serial port needs its device, for example serial:/dev/ttyUSB0");
            return nullptr;
        }
        std::unique_ptr<TermiosChannel> channel = TermiosChannel::open(device, error, busy);
        if (!channel)
            return nullptr;
        auto adapter = std::make_shared<Ds2480bAdapter>(std::move(channel), device);
        if (!adapter->detect()) {
            *error = QStringLiteral("no DS2480B adapter answers on %1 (%2)")
                         .arg(device, OneWireAdapter::statusText(adapter->status()));
            return nullptr;
        }
        return adapter;
    };
    entry.list = [=] { return ports(PortKind::Adapter, sysRoot, devRoot); };
    entry.offer = [=] { return ports(PortKind::Bridge, sysRoot, devRoot); };
    return entry;
}

} // namespace SerialPort
