#include "views/UserMessage.h"

#include "widgets/Messages.h"

void UserMessage::show() const
{
    showMessage(text, level);
}
