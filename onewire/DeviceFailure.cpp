/*
 * Maps adapter line statuses onto the logger failure causes and gives each cause a short English
 * name for the debug log.
 */
#include "onewire/DeviceFailure.h"

DeviceFailure deviceFailureOf(OneWireAdapter::Status status)
{
    switch (status) {
    case OneWireAdapter::Status::NoPresence:
        return DeviceFailure::NoDevice;
    case OneWireAdapter::Status::Crc:
        return DeviceFailure::Crc;
    case OneWireAdapter::Status::AdapterGone:
        return DeviceFailure::AdapterGone;
    case OneWireAdapter::Status::Busy:
        return DeviceFailure::LineBusy;
    case OneWireAdapter::Status::Short:
    // Short circuit, timeout and even Ok all come out as LineFault; so does any status outside the
    // listed enumerators.
    case OneWireAdapter::Status::Timeout:
    case OneWireAdapter::Status::Ok:
        break;
    }
    return DeviceFailure::LineFault;
}

const char* deviceFailureName(DeviceFailure cause)
{
    switch (cause) {
    case DeviceFailure::None:
        return "none";
    case DeviceFailure::NoDevice:
        return "no device";
    case DeviceFailure::Crc:
        return "CRC error";
    case DeviceFailure::PasswordRefused:
        return "refused by password";
    case DeviceFailure::LineFault:
        return "line fault";
    case DeviceFailure::AdapterGone:
        return "adapter gone";
    case DeviceFailure::Cancelled:
        return "cancelled";
    case DeviceFailure::LineBusy:
        return "line busy";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}
