#pragma once

#include <QString>

/// A message for the user: its text and its level for showMessage (0/1 information,
/// 2 warning, 3 error).
struct UserMessage
{
    QString text;
    int level = 0;

    /// Shows the message through showMessage.
    void show() const;
};
