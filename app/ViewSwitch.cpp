#include "app/ViewSwitch.h"

namespace {
constexpr int kDeviceViewDetached = 1;
constexpr int kNoFilePage = -1;
} // namespace

ViewSwitch ViewSwitch::to(ViewAction action)
{
    switch (action) {
    case ViewAction::DeviceShort:
        return {2, kNoFilePage, true, false};
    case ViewAction::DeviceState:
        return {3, kNoFilePage, true, false};
    case ViewAction::DeviceCurve:
        return {4, kNoFilePage, true, false};
    case ViewAction::DeviceHistogram:
        return {5, kNoFilePage, true, false};
    case ViewAction::DeviceTable:
        return {6, kNoFilePage, true, false};
    case ViewAction::DeviceAutoProg:
        return {7, kNoFilePage, true, false};
    case ViewAction::FileInfo:
        return {kDeviceViewDetached, 2, false, true};
    case ViewAction::FileCurve:
        return {kDeviceViewDetached, 3, false, true};
    case ViewAction::FileHistogram:
        return {kDeviceViewDetached, 4, false, true};
    case ViewAction::FileTable:
        return {kDeviceViewDetached, 5, false, true};
    case ViewAction::FileProcessing:
        return {kDeviceViewDetached, 6, false, false};
    case ViewAction::FileValidation:
        return {kDeviceViewDetached, 7, false, false};
    case ViewAction::FileArchive:
        return {kDeviceViewDetached, 8, false, false};
    }
    return {2, kNoFilePage, true, false};
}
