#pragma once

#include "mission/MissionWriter.h"
#include "onewire/DeviceLoader.h"
#include "views/UserMessage.h"

#include <QStringList>
#include <optional>

class TabletDevice;

/// The checks and answers of the device view's logger commands, kept apart from the widgets.
/// A "blocker" is the message that stops a command before it touches the logger; none means go on.
class DeviceCommandRules
{
public:
    /// Start of a new mission; attaches the program's password to the logger on the way.
    static std::optional<UserMessage> startBlocker(TabletDevice* device);
    /// The questions to answer "Да" before a new mission replaces the current one, in order.
    static QStringList startQuestions(TabletDevice* device);

    /// Stop of the mission; attaches the program's password to the logger on the way.
    static std::optional<UserMessage> stopBlocker(TabletDevice* device);
    static QString stopQuestion();
    static UserMessage stopResult(const TabletDevice& device, const CommandResult& result);

    static std::optional<UserMessage> clockWindowBlocker(TabletDevice* device);
    static std::optional<UserMessage> saveBlocker(TabletDevice* device);

    /// What the device view tells the user about a full read's result; an empty text for none
    /// (a cancelled or finished read).
    static UserMessage readFailureMessage(DeviceLoader::Result result, bool supportsPasswords);
    static UserMessage noDeviceMessage();
    static UserMessage passwordMessage();
};
