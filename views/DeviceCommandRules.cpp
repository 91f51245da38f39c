#include "views/DeviceCommandRules.h"

#include "onewire/FailureText.h"
#include "onewire/TabletDevice.h"

namespace {

std::optional<UserMessage> readFirst(TabletDevice* device, const QString& notReadText)
{
    if (!device)
        return DeviceCommandRules::noDeviceMessage();
    if (!device->isMemoryComplete())
        return UserMessage{notReadText, MessageWarning};
    return std::nullopt;
}

} // namespace

UserMessage DeviceCommandRules::readFailureMessage(DeviceLoader::Result result, bool supportsPasswords)
{
    if (result.failure == DeviceFailure::LineBusy)
        return {FailureText::lineBusy(), MessageCritical};
    switch (result.status) {
    case DeviceLoader::Status::IdentityFailed:
        return {supportsPasswords ? QStringLiteral("Не удаётся прочитать регистратор. Возможно он защищён паролем.")
                                  : QStringLiteral("Ошибка! Не удаётся прочитать регистратор."),
                MessageCritical};
    case DeviceLoader::Status::MemoryFailed:
        return {QStringLiteral("Ошибка при чтении данных с регистратора!"), MessageCritical};
    default:
        return {};
    }
}

UserMessage DeviceCommandRules::noDeviceMessage()
{
    return {QStringLiteral("Регистратор не выбран"), MessageNote};
}

UserMessage DeviceCommandRules::passwordMessage()
{
    return {QStringLiteral("Ошибка! Возможно регистратор защищён паролем"), MessageCritical};
}

std::optional<UserMessage> DeviceCommandRules::startBlocker(TabletDevice* device)
{
    if (auto message = readFirst(device, QStringLiteral("Перед запуском необходимо считать данные устойства")))
        return message;
    if (!device->attachSettingsPasswords())
        return passwordMessage();
    return std::nullopt;
}

QStringList DeviceCommandRules::startQuestions(TabletDevice* device)
{
    QStringList questions;
    if (device->isMissionRunning())
        questions << QStringLiteral("Запуск новой миссии прервёт выполнение текущей.\nПродолжить?");
    if (device->isLogValid() && device->missionSampleCount() >= 1)
        questions << QStringLiteral("Запуск новой миссии удалит текущие замеры.\nПродолжить?");
    return questions;
}

std::optional<UserMessage> DeviceCommandRules::stopBlocker(TabletDevice* device)
{
    if (auto message = readFirst(device, QStringLiteral("Перед остановкой необходимо считать данные регистратора")))
        return message;
    if (!device->isMissionRunning())
        return UserMessage{QStringLiteral("Регистратор уже остановлен"), MessageNote};
    if (!device->attachSettingsPasswords())
        return passwordMessage();
    return std::nullopt;
}

QString DeviceCommandRules::stopQuestion()
{
    return QStringLiteral("Выполнение миссии будет прервано. Продолжить?");
}

UserMessage DeviceCommandRules::stopResult(const TabletDevice& device, const CommandResult& result)
{
    if (result.ok)
        return {QStringLiteral("Миссия успешно остановлена"), MessageInformation};
    return {FailureText::of(result.failure, device, QStringLiteral("Ошибка при работе с регистратором")),
            MessageCritical};
}

std::optional<UserMessage> DeviceCommandRules::clockWindowBlocker(TabletDevice* device)
{
    return readFirst(device, QStringLiteral("Перед просмотром необходимо считать данные регистратора"));
}

std::optional<UserMessage> DeviceCommandRules::saveBlocker(TabletDevice* device)
{
    return readFirst(device, QStringLiteral("Перед сохранением необходимо считать данные регистратора"));
}
