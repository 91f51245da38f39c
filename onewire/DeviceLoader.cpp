/*
 * Both load overloads and reload end in read, which checks the held operation, reads the identity,
 * pulls the memory chunk by chunk until it is complete and decodes it. Every failure leaves
 * through failed, and every path that does not return at the first null check ends with the
 * observer's finished.
 */
#include "onewire/DeviceLoader.h"

#include "onewire/TabletDevice.h"

DeviceLoader::Result DeviceLoader::load(TabletDevice* device, Observer& observer)
{
    if (!device) {
        observer.finished();
        return {};
    }
    // Pending events run between chunks: no poll or second read may reach the line meanwhile.
    const OneWireSession::Operation operation(device->session);
    return read(*device, observer, operation);
}

DeviceLoader::Result DeviceLoader::load(TabletDevice& device, Observer& observer,
                                        const OneWireSession::Operation& operation)
{
    return read(device, observer, operation);
}

DeviceLoader::Result DeviceLoader::reload(TabletDevice& device, Observer& observer,
                                          const OneWireSession::Operation& operation)
{
    // Drops what the device held before, so the read that follows starts from nothing.
    device.clearData();
    return read(device, observer, operation);
}

DeviceLoader::Result DeviceLoader::failed(TabletDevice& device, Observer& observer, Status status, DeviceFailure cause)
{
    // An identity failure keeps the data read earlier; any later failure or cancel drops the
    // partial image.
    if (status != Status::IdentityFailed)
        device.clearData();
    observer.finished();
    return {status, cause};
}

DeviceLoader::Result DeviceLoader::read(TabletDevice& device, Observer& observer,
                                        const OneWireSession::Operation& operation)
{
    if (!operation.granted())
        return failed(device, observer, Status::IdentityFailed, DeviceFailure::LineBusy);
    if (!device.readIdentity())
        return failed(device, observer, Status::IdentityFailed, device.lastFailure());
    // An image that is already complete is neither read again nor shown as progress; only finished
    // reaches the observer.
    if (!device.isMemoryComplete()) {
        observer.started();
        bool complete = false;
        int percent = 0;
        while (!complete) {
            // Asked before every chunk, so a cancel takes effect between chunks, never within one.
            if (!observer.mayContinue())
                return failed(device, observer, Status::Cancelled, DeviceFailure::Cancelled);
            if (!device.readNext(&complete, &percent))
                return failed(device, observer, Status::MemoryFailed, device.lastFailure());
            observer.progressed(percent, complete);
        }
        device.decode();
    }
    observer.finished();
    return {};
}
