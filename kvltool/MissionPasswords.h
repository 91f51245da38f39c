#pragma once

#include <QByteArray>
#include <QString>

/// The passwords kvltool takes from a file or standard input, never from the command line:
/// lines "access=…" (to reach a protected logger), "read=…" and "full=…" (the new mission's).
/// Empty lines are skipped.
struct MissionPasswords
{
    /// The largest password file read; a larger one is refused, never cut.
    static constexpr qint64 maxFileSize = 64 * 1024;

    QString access;
    QString read;
    QString full;
    bool hasMissionPasswords = false;

    /// Parses the file's bytes (UTF-8 text); on a NUL byte or text that is not UTF-8, a
    /// malformed line, an unknown key, a repeated key, or passwords that break the wizard's
    /// rules (or a logger's length), returns false with the reason, naming the line, in `error`.
    static bool parse(const QByteArray& bytes, MissionPasswords* passwords, QString* error);
};
