#pragma once

#include <QByteArray>
#include <QString>

/// Reads a file that comes from outside (a KVL file, a password file, a scenario): only a
/// regular file, links followed, and never more than a limit, whatever size the file claims.
/// A FIFO, a device or a folder is refused at once instead of stalling or flooding the reader.
struct InputFile
{
    enum class Outcome { Read, CannotOpen, NotRegular, TooLarge, ReadFailed };

    Outcome outcome = Outcome::CannotOpen;
    QByteArray bytes;
    /// The system's reason when the file could not be opened or read; what was found instead
    /// of a regular file ("a FIFO", "a folder", "a device", ...).
    QString detail;

    bool ok() const { return outcome == Outcome::Read; }
    /// Why the file was not read, in English ("cannot be opened (Permission denied)", "not a
    /// regular file but a FIFO", "larger than 65536 bytes"); empty when read.
    QString reason(qint64 limit) const;

    /// `path` (a LocalPath text) read whole when it is a regular file of at most `limit` bytes.
    static InputFile read(const QString& path, qint64 limit);
    /// Standard input read to its end, at most `limit` bytes; a pipe or terminal is fine here.
    static InputFile readStandardInput(qint64 limit);
};
