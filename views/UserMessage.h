#pragma once

#include "widgets/Messages.h"

#include <QString>

/// A message for the user: its text and its level for showMessage.
struct UserMessage
{
    QString text;
    MessageLevel level = MessageNote;

    /// Shows the message through showMessage.
    void show() const;
};
