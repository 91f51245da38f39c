#pragma once

#include "views/UserMessage.h"

class TabletDevice;

/// Reads a logger's whole memory image chunk by chunk and decodes it, reporting progress to
/// an observer between chunks; the observer keeps the window live and may cancel.
class DeviceLoader {
public:
    enum Result { IdentityFailed = 0, MemoryFailed = 1, Cancelled = 3, Done = 4 };

    class Observer {
    public:
        virtual ~Observer() = default;
        /// A memory read begins.
        virtual void started() = 0;
        /// Between two chunks, with the share read so far; false cancels the read.
        virtual bool progressed(int percent) = 0;
        /// The read has ended, whatever its result.
        virtual void finished() = 0;
    };

    /// Reads `device` (null reads nothing and is done). On failure or cancel the device's
    /// partial data is cleared.
    static Result load(TabletDevice* device, Observer& observer);
    /// What the device view tells the user about a read's result; an empty text for none.
    static UserMessage failureMessage(Result result, bool supportsPasswords);
};
