#include "onewire/DeviceLoader.h"

#include "onewire/TabletDevice.h"

DeviceLoader::Result DeviceLoader::load(TabletDevice* device, Observer& observer)
{
    if (!device) {
        observer.finished();
        return Done;
    }
    // Pending events run between chunks: no poll or second read may reach the line meanwhile.
    const OneWireSession::Operation operation(device->session);
    return read(*device, observer, operation);
}

DeviceLoader::Result DeviceLoader::reload(TabletDevice& device, Observer& observer,
                                          const OneWireSession::Operation& operation)
{
    device.clearData();
    return read(device, observer, operation);
}

DeviceLoader::Result DeviceLoader::read(TabletDevice& device, Observer& observer,
                                        const OneWireSession::Operation& operation)
{
    if (!operation.granted() || !device.readIdentity()) {
        observer.finished();
        return IdentityFailed;
    }
    if (!device.isMemoryComplete()) {
        observer.started();
        bool complete = false;
        int percent = 0;
        while (!complete) {
            if (!observer.mayContinue()) {
                device.clearData();
                observer.finished();
                return Cancelled;
            }
            if (!device.readNext(&complete, &percent)) {
                device.clearData();
                observer.finished();
                return MemoryFailed;
            }
            observer.progressed(percent, complete);
        }
        device.decode();
    }
    observer.finished();
    return Done;
}
