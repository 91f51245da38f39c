#include "onewire/DeviceLoader.h"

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
        bool complete = false;
        int percent = 0;
        while (!complete) {
            if (!observer.mayContinue()) {
                device->clearData();
                observer.finished();
                return Cancelled;
            }
            if (!device->readNext(&complete, &percent)) {
                device->clearData();
                observer.finished();
                return MemoryFailed;
            }
            observer.progressed(percent, complete);
        }
        device->decode();
    }
    observer.finished();
    return Done;
}
