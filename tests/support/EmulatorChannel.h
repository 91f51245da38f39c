#pragma once

#include "serial/ByteChannel.h"
#include "sim/Ds2480bEmulator.h"

#include <QThread>
#include <QVector>

#include <memory>

/// A byte channel wired straight to a DS2480B emulator in the same process: what the host
/// writes is fed to the emulator at once, and the emulator's answers are read back if the host
/// listens at the rate they were sent at. A break is the emulator's master reset, and so is a
/// power cycle; sleeps move the bus's virtual clock. unplug() makes the channel fail as an
/// unplugged adapter does, silence() as an adapter that stops answering.
///
/// Two habits of USB-serial bridges can be switched on: written bytes that stay in the bridge
/// for a while after drain() returns (they leave at the rate the host has when they leave),
/// and breaks that never reach the chip.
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
    void silence() { m_silent = true; }
    /// Written bytes reach the chip only after `ms` of sleeps, or when the host reads.
    void setBridgeLatencyMs(int ms) { m_latencyMs = ms; }
    void setBreaksPass(bool pass) { m_breaksPass = pass; }
    int powerCycles() const { return m_powerCycles; }

    bool write(const QByteArray& bytes) override
    {
        if (m_gone)
            return false;
        if (m_inFlight.isEmpty())
            m_inFlightMs = 0;
        m_inFlight += bytes;
        if (m_latencyMs == 0)
            deliver();
        return true;
    }
    QByteArray read(int count, int) override
    {
        deliver();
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
    void sendBreak() override
    {
        deliver();
        if (m_breaksPass)
            m_emulator.masterReset();
    }
    void powerCycle(int offMs) override
    {
        m_inFlight.clear();
        ++m_powerCycles;
        sleep(offMs);
        m_emulator.masterReset();
    }
    void sleep(int ms) override
    {
        m_inFlightMs += ms;
        if (m_inFlightMs >= m_latencyMs)
            deliver();
        if (!m_emulator.bus().advance(ms) && ms > 0)
            QThread::msleep(ulong(ms));
    }
    bool isGone() const override { return m_gone; }

private:
    void deliver()
    {
        if (!m_silent && !m_inFlight.isEmpty())
            m_emulator.receive(m_inFlight, m_hostBaud);
        m_inFlight.clear();
    }

    struct Answer
    {
        char byte;
        int baud;
    };

    Ds2480bEmulator m_emulator;
    QVector<Answer> m_pending;
    int m_hostBaud = 9600;
    bool m_gone = false;
    bool m_silent = false;
    QByteArray m_inFlight;
    int m_inFlightMs = 0;
    int m_latencyMs = 0;
    bool m_breaksPass = true;
    int m_powerCycles = 0;
};
