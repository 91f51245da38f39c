#pragma once

#include "line/OneWireBackend.h"

#include <QString>
#include <QStringList>

/// The port table's entry for DS2480B serial adapters: "serial:DEVICE", for example
/// "serial:/dev/ttyUSB0" or a /dev/serial/by-id/ name. Opening a port detects the adapter.
namespace SerialPort {

/// `sysRoot` and `devRoot` as for ports().
OneWireBackend backend(const QString& sysRoot = QStringLiteral("/sys"),
                       const QString& devRoot = QStringLiteral("/dev"));

/// Adapter: USB IDs assigned to 1-Wire adapters, probed by the automatic port choice.
/// Bridge: general-purpose USB-serial chips some DS2480B adapters use; offered for the user to
/// choose, never opened unasked.
enum class PortKind { Adapter, Bridge };

bool isAdapterId(quint16 vendor, quint16 product);
bool isBridgeId(quint16 vendor, quint16 product);
/// Port texts of the attached serial ports of that kind, by their stable /dev/serial/by-id/
/// name where there is one. `sysRoot` and `devRoot` are "/sys" and "/dev" outside tests.
QStringList ports(PortKind kind, const QString& sysRoot = QStringLiteral("/sys"),
                  const QString& devRoot = QStringLiteral("/dev"));

} // namespace SerialPort
