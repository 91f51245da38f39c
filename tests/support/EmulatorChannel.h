#pragma once

#include "serial/ByteChannel.h"
#include "sim/Ds2480bEmulator.h"

#include <QThread>
#include <QVector>

#include <memory>

/// A byte channel wired straight to a DS2480B emulator in the same process: what the host
/// writes is fed to the emulator at once, and the emulator's answers are read back if the host
/// listens at the rate they were sent at. A break is the emulator's master reset; sleeps move
/// the bus's virtual clock. unplug() makes the channel fail as an unplugged adapter does.
class EmulatorChannel : public ByteChannel
{
public:
    explicit EmulatorChannel(std::shared_ptr<SimBus> bus)
        : emulator_(std::move(bus), [this](char byte, int baud) { pending.append({byte, baud}); })
    {
    }

    Ds2480bEmulator& emulator() { return emulator_; }
    void unplug() { gone = true; }

    bool write(const QByteArray& bytes) override
    {
        for (char byte : bytes)
            if (!gone)
                emulator_.receive(quint8(byte), hostBaud);
        return !gone;
    }
    QByteArray read(int count, int) override
    {
        QByteArray bytes;
        while (!gone && !pending.isEmpty() && bytes.size() < count) {
            const Answer answer = pending.takeFirst();
            if (answer.baud == hostBaud)
                bytes.append(answer.byte);
        }
        return bytes;
    }
    void drain() override {}
    void discardInput() override { pending.clear(); }
    bool setBaud(int baud) override
    {
        hostBaud = baud;
        return true;
    }
    void sendBreak() override { emulator_.masterReset(); }
    void sleep(int ms) override
    {
        if (!emulator_.bus().advance(ms) && ms > 0)
            QThread::msleep(ulong(ms));
    }
    bool isGone() const override { return gone; }

private:
    struct Answer
    {
        char byte;
        int baud;
    };

    Ds2480bEmulator emulator_;
    QVector<Answer> pending;
    int hostBaud = 9600;
    bool gone = false;
};
