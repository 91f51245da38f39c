#pragma once

#include "line/OneWireBackend.h"

/// The port table's entry for a DS2490 emulated on a simulated line: "usb-sim" drives the
/// built-in demonstration line, "usb-sim:FILE" the line a scenario file describes, through the
/// DS2490 backend and its USB transfers. A line is built once per process and kept.
namespace UsbSimPort {
OneWireBackend backend();
}
