#include "mission/MissionPasswordRule.h"

#include "onewire/TabletDevice.h"

QString missionPasswordError(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return QStringLiteral("Пароль не может быть пустым");
    if (first.size() > maxMissionPasswordLength)
        return QStringLiteral("Максимально допустимый размер пароля: %1").arg(maxMissionPasswordLength);
    if (second != first)
        return QStringLiteral("Введёные пароли не совпадают");
    // Eight "я" encode to eight FFh, which the logger takes for no password at all.
    if (TabletDevice::isBlank(TabletDevice::passwordBytes(first)))
        return QStringLiteral("Этот пароль не защищает регистратор (он совпадает с отсутствием пароля), "
                              "выберите другой");
    return QString();
}
