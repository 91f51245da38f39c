#pragma once

#include "onewire/DeviceFailure.h"
#include "views/UserMessage.h"

#include <QString>
#include <optional>

class TabletDevice;

/// The checks and answers of the state view's commands (supply voltage, comment, clock stop)
/// and of its comment and password windows, kept apart from the widgets.
class StateCommandRules
{
public:
    static UserMessage voltageUnsupported();
    /// The answer to a voltage read: the voltage, or the error text the device filled in.
    static UserMessage voltageResult(double volts, const QString& error);

    /// The comment typed is longer than the logger holds.
    static std::optional<UserMessage> commentBlocker(const QString& comment, int maxLength);

    static QString clockStopQuestion();
    /// `failure` is the cause of a failed change, None when it was done.
    static UserMessage clockResult(bool stop, bool done, DeviceFailure failure = DeviceFailure::None);

    /// The most characters a password may have.
    static constexpr int kPasswordLength = 8;
    static std::optional<UserMessage> passwordBlocker(const QString& password);
};
