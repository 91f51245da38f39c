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
        : m_emulator(std::move(bus), [this](char byte, int baud) {
            m_pending.append({byte, baud});
        })
    { }

    Ds2480bEmulator& emulator() { return m_emulator; }
    void unplug() { m_gone = true; }

    bool write(const QByteArray& bytes) override
    {
        for (char byte : bytes)
            if (!m_gone)
                m_emulator.receive(quint8(byte), m_hostBaud);
        return !m_gone;
    }
    QByteArray read(int count, int) override
    {
        QByteArray bytes;
        while (!m_gone && !m_pending.isEmpty() && bytes.size() < count) {
            const Answer answer = m_pending.takeFirst();
            if (answer.baud == m_hostBaud)
                bytes.append(answer.byte);
        }
        return bytes;
    }
    void drain() override { }
    void discardInput() override { m_pending.clear(); }
    bool setBaud(int baud) override
    {
        m_hostBaud = baud;
        return true;
    }
    void sendBreak() override { m_emulator.masterReset(); }
    void sleep(int ms) override
    {
        if (!m_emulator.bus().advance(ms) && ms > 0)
            QThread::msleep(ulong(ms));
    }
    bool isGone() const override { return m_gone; }

private:
    struct Answer
    {
        char byte;
        int baud;
    };

    Ds2480bEmulator m_emulator;
    QVector<Answer> m_pending;
    int m_hostBaud = 9600;
    bool m_gone = false;
};
