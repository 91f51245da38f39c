#pragma once

#include "line/OneWireBackend.h"

#include <QString>
#include <QStringList>

/// The port table's entry for DS2480B serial adapters: "serial:DEVICE", for example
/// "serial:/dev/ttyUSB0" or a /dev/serial/by-id/ name. Opening a port detects the adapter.
namespace SerialPort {

OneWireBackend backend();

/// USB vendor and product IDs of the USB-serial adapters known to carry a DS2480B.
bool isKnownAdapter(quint16 vendor, quint16 product);
/// Port texts of the attached serial ports whose USB IDs are those of a known adapter, by their
/// stable /dev/serial/by-id/ name where there is one. `sysRoot` and `devRoot` are "/sys" and
/// "/dev" outside tests.
QStringList knownAdapterPorts(const QString& sysRoot = QStringLiteral("/sys"),
                              const QString& devRoot = QStringLiteral("/dev"));

} // namespace SerialPort
