#include "views/DeviceLoader.h"

#include "onewire/TabletDevice.h"

DeviceLoader::Result DeviceLoader::load(TabletDevice* device, Observer& observer)
{
    if (!device) {
        observer.finished();
        return Done;
    }
    if (!device->readIdentity()) {
        observer.finished();
        return IdentityFailed;
    }
    if (!device->isMemoryComplete()) {
        observer.started();
        int percent = 0;
        bool complete = false;
        while (!complete) {
            if (!observer.progressed(percent)) {
                device->clearData();
                observer.finished();
                return Cancelled;
            }
            if (!device->readNext(&complete, &percent)) {
                device->clearData();
                observer.finished();
                return MemoryFailed;
            }
        }
        device->decode();
    }
    observer.finished();
    return Done;
}

UserMessage DeviceLoader::failureMessage(Result result, bool supportsPasswords)
{
    switch (result) {
    case IdentityFailed:
        return {supportsPasswords
                    ? QStringLiteral("Не удаётся прочитать регистратор. Возможно он защищён паролем.")
                    : QStringLiteral("Ошибка! Не удаётся прочитать регистратор."),
                3};
    case MemoryFailed:
        return {QStringLiteral("Ошибка при чтении данных с регистратора!"), 3};
    default:
        return {};
    }
}
