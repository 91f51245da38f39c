#pragma once

#include <QString>

/// Which writer the device view's save command uses for a chosen file name: ".kvl" and ".pdf"
/// are compared exactly, so any other ending (an upper-case ".KVL" included) is written as CSV.
enum class SaveFormat { Kvl, Pdf, Csv };

SaveFormat saveFormatFor(const QString& fileName);
