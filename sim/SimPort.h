#pragma once

#include "line/OneWireBackend.h"

/// The port table's entry for simulated lines: "sim" is the built-in demonstration line,
/// "sim:FILE" the line a scenario file describes. A line is built once per process and kept,
/// so what is written to its loggers stays there.
namespace SimPort {
OneWireBackend backend();
}
