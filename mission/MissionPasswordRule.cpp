#include "mission/MissionPasswordRule.h"

QString missionPasswordError(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return QStringLiteral("Пароль не может быть пустым");
    if (first.size() > maxMissionPasswordLength)
        return QStringLiteral("Максимально допустимый размер пароля: %1").arg(maxMissionPasswordLength);
    if (second != first)
        return QStringLiteral("Введёные пароли не совпадают");
    return QString();
}
