#pragma once

#include "onewire/line/OneWireAdapter.h"

#include <QString>

#include <memory>

/// Resolves port texts to line backends, in one place. "sim" is the built-in demonstration
/// line, "sim:FILE" a line described by a scenario file; "serial:DEVICE" and "usb" are reserved
/// for real adapters. A port's adapter is opened once and kept for the process, so a simulated
/// line keeps its loggers' memory across sessions.
class OneWirePort
{
public:
    /// The text of KVMORVANE_PORT, trimmed; empty when unset.
    static QString configuredText();
    /// Whether this build can open ports of this text's kind.
    static bool isSupported(const QString& portText);
    /// The adapter behind the port, or null when it cannot be opened (the reason is logged).
    static std::shared_ptr<OneWireAdapter> open(const QString& portText);
    /// Why the port failed to open the last time (for a scenario: the file, the field and the
    /// reason); empty when it did not fail.
    static QString openError(const QString& portText);
    /// Puts a ready adapter behind a port text (tests and tools); null removes it.
    static void install(const QString& portText, std::shared_ptr<OneWireAdapter> adapter);
};
