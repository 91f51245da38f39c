#include "views/StateCommandRules.h"

#include "onewire/FailureText.h"

UserMessage StateCommandRules::voltageUnsupported()
{
    return {QStringLiteral("Регистратор не поддерживает данную функцию"), MessageNote};
}

UserMessage StateCommandRules::voltageResult(double volts, const QString& error)
{
    if (!error.isEmpty())
        return {error, MessageCritical};
    return {QStringLiteral("Напряжение питания: %1v").arg(QString::number(volts, 'f', 4)), MessageInformation};
}

std::optional<UserMessage> StateCommandRules::commentBlocker(const QString& comment, int maxLength)
{
    if (comment.length() > maxLength)
        return UserMessage{QStringLiteral("Максимально допустимый размер комментария: %1").arg(maxLength),
                           MessageCritical};
    return std::nullopt;
}

QString StateCommandRules::clockStopQuestion()
{
    return QStringLiteral("Для останова часов, текущая миссия будет остановлена. Продолжить?");
}

UserMessage StateCommandRules::clockResult(bool stop, bool done, DeviceFailure failure)
{
    if (!done)
        return {FailureText::lineOr(failure, QStringLiteral("Ошибка записи")), MessageCritical};
    return {stop ? QStringLiteral("Часы успешно остановлены") : QStringLiteral("Часы успешно запущенны"),
            MessageInformation};
}

std::optional<UserMessage> StateCommandRules::passwordBlocker(const QString& password)
{
    if (password.length() > kPasswordLength)
        return UserMessage{QStringLiteral("Максимально допустимый размер пароля: %1").arg(kPasswordLength),
                           MessageCritical};
    return std::nullopt;
}
