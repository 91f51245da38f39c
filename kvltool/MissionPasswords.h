#pragma once

#include <QString>

/// The passwords kvltool takes from a file or standard input, never from the command line:
/// lines "access=…" (to reach a protected logger), "read=…" and "full=…" (the new mission's).
/// Empty lines are skipped.
struct MissionPasswords
{
    QString access;
    QString read;
    QString full;
    bool hasMissionPasswords = false;

    /// Parses `text`; on a malformed line, an unknown key, a repeated key, or mission passwords
    /// that break the wizard's rules, returns false with the reason in `error`.
    static bool parse(const QString& text, MissionPasswords* passwords, QString* error);
};
