#include "views/UserMessage.h"

#include "app/Messages.h"

void UserMessage::show() const
{
    showMessage(text, level);
}
