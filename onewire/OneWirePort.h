#pragma once

#include "line/OneWireAdapter.h"
#include "line/OneWireBackend.h"

#include <QString>
#include <QStringList>

#include <memory>

/// Resolves port texts ("NAME" or "NAME:ARGUMENT") to line backends through one table that the
/// executables fill with the backends they are built with ("sim", "sim:FILE", "serial:DEVICE"),
/// so the driver layer knows no backend by name.
class OneWirePort
{
public:
    /// Adds (or replaces) a backend of the table.
    static void addBackend(const OneWireBackend& backend);

    /// The text of KVMORVANE_PORT, trimmed; empty when unset.
    static QString configuredText();
    /// Whether this build has a backend for this text's kind.
    static bool isSupported(const QString& portText);
    /// The adapter behind the port, or null with the reason in `error` (and in the debug log)
    /// and `busy` set when another program holds the port.
    static std::shared_ptr<OneWireAdapter> open(const QString& portText, QString* error = nullptr,
                                                bool* busy = nullptr);
    /// Keeps an adapter just opened (by the automatic port choice) for the next open() of
    /// its port text, so the port is not opened twice in a row; null drops a kept one.
    static void hold(const QString& portText, std::shared_ptr<OneWireAdapter> adapter);
    /// The ports every backend sees attached now and may probe by itself.
    static QStringList attached();
    /// The ports attached now that are opened only when the user chooses them.
    static QStringList offered();
    /// Why the port failed to open the last time (for a scenario: the file, the field and the
    /// reason); empty when it did not fail. The warning is logged when the reason changes.
    static QString openError(const QString& portText);
    /// Puts a ready adapter behind a port text (tests and tools); null removes it.
    static void install(const QString& portText, std::shared_ptr<OneWireAdapter> adapter);
};
