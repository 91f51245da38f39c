#pragma once

#include "line/OneWireAdapter.h"
#include "line/UsbTransport.h"

#include <memory>

/// A DS2490 USB 1-Wire bridge (DS9490R, DS9490B) over a USB transport. Commands go as vendor
/// control requests and execute at once; after each the status packet on the interrupt
/// endpoint is polled until the chip is idle and its EP3 holds the bytes expected, and only then
/// are they read from bulk-in. Every wait has a deadline on the transport's clock. The status
/// also shows a device reset (its mode bytes differ from those read back after set-up) and an
/// aborted command (EP0F). Blocks go 64 bytes per command; each search step is one search
/// command of the chip, which finds one ROM and where the search goes on. A strong pull-up
/// after a byte is held until switched off, and ended before any other transfer. A failed
/// transfer clears the halt, resets the device and applies the modes again, so the next
/// operation starts from a known state.
class Ds2490Adapter : public OneWireAdapter
{
public:
    /// `name` goes into the description ("DS2490, NAME").
    Ds2490Adapter(std::unique_ptr<UsbTransport> transport, const QString& name);
    ~Ds2490Adapter() override;

    /// How long one transfer may take before it counts as failed.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    UsbTransport& transport() { return *m_transport; }

    QString description() const override;
    bool setup() override;
    bool identifiesItself() const override { return m_ready; }
    ResetResult reset() override;
    int touchBit(bool bit) override;
    int touchByte(quint8 byte) override;
    QByteArray touchBlock(const QByteArray& bytes) override;
    bool searchStep(SearchState& state, bool alarmOnly) override;
    bool supportsOverdrive() const override { return true; }
    Speed speed() const override { return m_speed; }
    void setSpeed(Speed speed) override;
    void setStrongPullup(bool on) override;
    void wait(int ms) override;

private:
    struct Status
    {
        quint8 flags = 0;
        int ep3Bytes = 0;
        QByteArray results;
        /// Bytes 0 and 2: the enable flags and the pull-up duration.
        QByteArray modeBytes;
    };

    bool applyModes();
    bool communicate(quint16 command, quint16 parameter);
    /// Polls the status until the chip is idle (unless `idle` is false: a held pull-up never
    /// is) and EP3 holds at least `ep3Bytes`, within `deadlineMs`; results accumulate.
    bool waitFor(bool idle, int ep3Bytes, int deadlineMs, Status* status);
    bool readStatus(Status* status);
    /// Reads exactly `count` bytes from the bulk-in endpoint; empty reads mean "not yet" until
    /// `deadlineMs` has passed.
    bool readData(int count, int deadlineMs, QByteArray* data);
    /// Runs a command that reads `count` bytes back and fetches them.
    bool commandAndRead(quint16 command, quint16 parameter, int count, bool idle, QByteArray* data);
    /// Ends a strong pull-up that is on.
    bool endPullup();
    /// Ends a held pull-up before a bulk-out.
    bool endHeldPullup() { return !m_pullupOn || endPullup(); }
    /// Records why a transfer failed and brings the device back to a known state; returns false.
    bool failed(UsbTransport::Result result, UsbTransport::Endpoint endpoint);

    std::unique_ptr<UsbTransport> m_transport;
    QString m_name;
    Speed m_speed = Speed::Standard;
    bool m_ready = false;
    bool m_pullupArmed = false;
    bool m_pullupOn = false;
    bool m_recovering = false;
    int m_timeoutMs = 1000;
    /// Status bytes 0 and 2 as read back after the modes were applied.
    QByteArray m_appliedModeBytes;
};
