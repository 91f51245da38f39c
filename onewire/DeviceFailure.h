#pragma once

#include "line/OneWireAdapter.h"

/// Why the last logger command failed. It travels beside the bool and text answers of the device
/// interface, so that no caller has to guess the cause from the logger's password state.
/// The numbers are stable: logs and tests may show them.
enum class DeviceFailure {
    /// No failure recorded since the device's last command began.
    None = 0,
    /// The logger did not answer: not on the line any more, or no presence pulse.
    NoDevice = 1,
    /// An answer failed its CRC check.
    Crc = 2,
    /// The logger refused the command, as it does when its password protection is on (a
    /// copy-scratchpad or a command answered with 0xFF).
    PasswordRefused = 3,
    /// The adapter reported a fault on the line (short circuit, timeout).
    LineFault = 4,
    /// The adapter went away (unplugged, or silent and not found again).
    AdapterGone = 5,
    /// The user cancelled.
    Cancelled = 6,
    /// Another operation holds the line.
    LineBusy = 7,
};

/// The cause behind a failed line call with the adapter's `status`.
DeviceFailure deviceFailureOf(OneWireAdapter::Status status);

/// A short English name of `cause` for the debug log ("line busy").
const char* deviceFailureName(DeviceFailure cause);
