#pragma once

#include "line/OneWireBackend.h"

/// The port table's entries for DS2490 USB adapters: "usb" is the first DS2490 found,
/// "usb:BUS-PORTS" (for example "usb:1-1.4") the one at that USB port path, which stays the
/// same across replugs; "usb-socket:PATH" a DS2490 emulator served on a Unix stream socket.
/// Opening a port sets the adapter up.
namespace UsbPort {
OneWireBackend backend();
OneWireBackend socketBackend();
} // namespace UsbPort
