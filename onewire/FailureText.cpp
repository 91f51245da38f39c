/*
 * Turns a failure cause into the user's text: line-busy first, then password, then the caller's
 * fallback.
 */
#include "onewire/FailureText.h"

#include "onewire/TabletDevice.h"

QString FailureText::lineBusy()
{
    return QStringLiteral("Линия занята другой операцией.");
}

QString FailureText::passwordSuspected()
{
    return QStringLiteral("Ошибка: Возможно защищено паролем");
}

QString FailureText::lineOr(DeviceFailure cause, const QString& fallback)
{
    return cause == DeviceFailure::LineBusy ? lineBusy() : fallback;
}

QString FailureText::of(DeviceFailure cause, const TabletDevice& device, const QString& fallback)
{
    // The password text also covers a CRC or no-device failure whenever the logger has its
    // protection on.
    if (cause != DeviceFailure::LineBusy
        && (cause == DeviceFailure::PasswordRefused || (device.supportsPasswords() && device.isPasswordEnabled())))
        return passwordSuspected();
    return lineOr(cause, fallback);
}
