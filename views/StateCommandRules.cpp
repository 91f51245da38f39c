#include "views/StateCommandRules.h"

UserMessage StateCommandRules::voltageUnsupported()
{
    return {QStringLiteral("Регистратор не поддерживает данную функцию"), 0};
}

UserMessage StateCommandRules::voltageResult(double volts, const QString& error)
{
    if (!error.isEmpty())
        return {error, 3};
    return {QStringLiteral("Напряжение питания: %1v").arg(QString::number(volts, 'f', 4)), 1};
}

std::optional<UserMessage> StateCommandRules::commentBlocker(const QString& comment, int maxLength)
{
    if (comment.length() > maxLength)
        return UserMessage{QStringLiteral("Максимально допустимый размер комментария: %1").arg(maxLength), 3};
    return std::nullopt;
}

QString StateCommandRules::clockStopQuestion()
{
    return QStringLiteral("Для останова часов, текущая миссия будет остановлена. Продолжить?");
}

UserMessage StateCommandRules::clockResult(bool stop, bool done)
{
    if (!done)
        return {QStringLiteral("Ошибка записи"), 3};
    return {stop ? QStringLiteral("Часы успешно остановлены") : QStringLiteral("Часы успешно запущенны"), 1};
}

std::optional<UserMessage> StateCommandRules::passwordBlocker(const QString& password)
{
    if (password.length() > kPasswordLength)
        return UserMessage{QStringLiteral("Максимально допустимый размер пароля: %1").arg(kPasswordLength), 3};
    return std::nullopt;
}
