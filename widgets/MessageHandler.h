#pragma once

#include "widgets/Messages.h"

#include <QString>

/// Receives every message and question the program puts to the user. The default shows
/// message boxes; tests install their own to answer questions and catch unexpected messages.
class MessageHandler
{
public:
    virtual ~MessageHandler() = default;
    virtual void showMessage(const QString& text, MessageLevel level) = 0;
    virtual bool askYesNo(const QString& text) = 0;
};

/// Routes showMessage and askYesNo to `handler` (nullptr: the message boxes) and returns the
/// handler that was in place.
MessageHandler* setMessageHandler(MessageHandler* handler);
