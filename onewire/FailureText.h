#pragma once

#include "onewire/DeviceFailure.h"

#include <QString>

class TabletDevice;

/// The one place where the cause of a failed logger command becomes the user's text, so that
/// the views, automatic processing and kvltool word the same failure the same way.
class FailureText
{
public:
    /// "Линия занята другой операцией."
    static QString lineBusy();
    /// "Ошибка: Возможно защищено паролем"
    static QString passwordSuspected();

    /// The line-busy text when another operation held the line, otherwise `fallback`: for
    /// contexts whose text does not depend on the logger's password.
    static QString lineOr(DeviceFailure cause, const QString& fallback);

    /// The text for a command on `device` that failed with `cause`: the line-busy text when
    /// another operation held the line, the password text when the logger refused or has its
    /// password protection on, otherwise `fallback`, the text the command's context gives.
    static QString of(DeviceFailure cause, const TabletDevice& device, const QString& fallback);
};
