#pragma once

#include <QByteArray>
#include <QString>

/// A byte stream to a serial adapter: a terminal device, or an adapter emulator in tests.
class ByteChannel
{
public:
    virtual ~ByteChannel() = default;

    /// Sends every byte; false when the channel failed.
    virtual bool write(const QByteArray& bytes) = 0;
    /// Reads up to `count` bytes, waiting at most `timeoutMs` for them all; fewer on timeout or
    /// failure (isGone() tells which).
    virtual QByteArray read(int count, int timeoutMs) = 0;
    /// Waits until everything written has left.
    virtual void drain() = 0;
    /// Drops whatever was received and not read yet.
    virtual void discardInput() = 0;
    /// Sets the serial rate in bit/s (9600, 19200, 57600 or 115200).
    virtual bool setBaud(int baud) = 0;
    /// A break condition (the line held low longer than a character).
    virtual void sendBreak() = 0;
    /// Drops DTR and RTS, which power the adapter, for `offMs` and raises them again.
    virtual void powerCycle(int offMs) = 0;
    /// Sleeps `ms`; a channel to an emulator may move its virtual time instead.
    virtual void sleep(int ms) = 0;
    /// True once the device has gone away (unplugged, emulator ended).
    virtual bool isGone() const = 0;
};
