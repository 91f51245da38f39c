#pragma once

#include "onewire/DeviceFailure.h"
#include "onewire/OneWireSession.h"

class TabletDevice;

/// Reads a logger's whole memory image chunk by chunk and decodes it, telling an observer
/// before and after each chunk: the progress window keeps itself live and may cancel there,
/// the command-line tool prints the progress.
class DeviceLoader
{
public:
    enum class Status { IdentityFailed = 0, MemoryFailed = 1, Cancelled = 3, Done = 4 };

    /// How a read ended and, when it did not end done, why: `Cancelled` when the observer
    /// cancelled, `LineBusy` when another operation held the line, else the device's cause.
    struct Result
    {
        Status status = Status::Done;
        DeviceFailure failure = DeviceFailure::None;

        bool done() const { return status == Status::Done; }
    };

    class Observer
    {
    public:
        virtual ~Observer() = default;
        /// A memory read begins.
        virtual void started() { }
        /// Before each chunk; false cancels the read.
        virtual bool mayContinue() = 0;
        /// After each chunk, with the share of the image read so far and whether it is complete.
        virtual void progressed(int percent, bool complete) = 0;
        /// The read has ended, whatever its result.
        virtual void finished() { }
    };

    /// Reads `device` (null reads nothing and is done). On failure or cancel the device's
    /// partial data is cleared.
    static Result load(TabletDevice* device, Observer& observer);
    /// Reads `device` afresh in full within `operation`, which its caller holds on the device's
    /// line (refused when not granted); the settings chosen for the next mission stay.
    static Result reload(TabletDevice& device, Observer& observer, const OneWireSession::Operation& operation);

    /// Reads `device` within `operation`, which its caller holds on the device's line (refused
    /// when not granted), keeping what was read before.
    static Result load(TabletDevice& device, Observer& observer, const OneWireSession::Operation& operation);

private:
    static Result failed(TabletDevice& device, Observer& observer, Status status, DeviceFailure cause);
    static Result read(TabletDevice& device, Observer& observer, const OneWireSession::Operation& operation);
};
