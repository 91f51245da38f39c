#pragma once

#include <QString>

/// How serious a message is; it picks the box's icon and title. The numbers are those the
/// levels have always had.
enum MessageLevel : int {
    MessageNote = 0,
    MessageInformation = 1,
    MessageWarning = 2,
    MessageCritical = 3,
};

/// Shows `text` to the user in a modal box with one OK button.
void showMessage(const QString& text, MessageLevel level = MessageInformation);
/// Asks the user a yes/no question; true only when "Да" was chosen.
bool askYesNo(const QString& text);
