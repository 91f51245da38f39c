#pragma once

#include <QByteArray>
#include <QString>

/// Drivers that hand one arbitrary input to a reader of outside data, for a fuzzer and for the
/// corpus replay test. Each returns normally whatever the bytes are; anything else (a crash, a
/// hang, undefined behaviour under the sanitizers) is a fault of the reader. `folder` is an
/// empty folder the driver may write into.
namespace FuzzTargets {

using Target = void (*)(const QByteArray& input, const QString& folder);

/// The input as a KVL file: checked, opened, and written out as a CSV table and a report.
void kvlFile(const QByteArray& input, const QString& folder);
/// The input as Settings.bin: loaded and mapped to the display formats, which write a value.
void settingsFile(const QByteArray& input, const QString& folder);
/// The input as a scenario: the line is built and every logger on it read and decoded.
void scenario(const QByteArray& input, const QString& folder);
/// The first byte chooses a logger model, the rest is a memory image it decodes; the snapshot
/// of the result is written out as a CSV table and a report.
void memoryImage(const QByteArray& input, const QString& folder);

/// The input as kvltool's password file: read from a file and parsed.
void passwordFile(const QByteArray& input, const QString& folder);
/// The input as KVMorvane.ini: every setting read from it.
void iniFile(const QByteArray& input, const QString& folder);

/// The driver of a corpus folder name ("kvl", "settings", "scenario", "image", "passwords",
/// "ini"); null for others.
Target find(const QString& name);

} // namespace FuzzTargets
