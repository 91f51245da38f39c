#pragma once

#include "line/UsbTransport.h"
#include "sim/SimBus.h"

#include <QStringList>

#include <memory>

/// The DS2490 USB 1-Wire bridge as its data sheet describes it, driving a simulated bus and
/// answering the four USB transfers: mode registers, the 128-byte FIFOs of endpoints 2 and 3
/// (a bulk-in shorter than what is waiting fails and flushes the buffer), the status packet with
/// its IDLE and SPUA bits and result bytes, communication commands executed at once, the strong
/// pull-up held until the host halts it, device reset to power-up defaults.
///
/// Beside the bus's line time it counts USB time: 1 ms per control transfer and per interrupt
/// poll, 1 ms per bulk packet of up to 64 bytes. Faults can be injected per endpoint, and
/// protocol mistakes a real chip would punish are recorded as violations.
class Ds2490Emulator : public UsbTransport
{
public:
    static constexpr int fifoSize = 128;

    explicit Ds2490Emulator(std::shared_ptr<SimBus> bus);

    SimBus& bus() { return *bus_; }

    Result control(quint8 request, quint16 value, quint16 index, int timeoutMs) override;
    Result bulkOut(const QByteArray& data, int timeoutMs) override;
    Result bulkIn(int maxLength, int timeoutMs, QByteArray* data) override;
    Result interruptIn(int maxLength, int timeoutMs, QByteArray* data) override;
    bool clearHalt(Endpoint endpoint) override;
    bool resetDevice() override;
    void sleep(int ms) override;

    /// The device leaves the bus: every transfer fails until plugIn().
    void unplug() { plugged = false; }
    /// Plugged in again: power-up defaults.
    void plugIn();
    /// The next transfer on `endpoint` (0 for control) stalls; the endpoint stays halted until
    /// cleared (control recovers by itself with the next request).
    void stallNext(quint8 endpoint) { stallPending = endpoint; }
    /// The next transfer on `endpoint` gets no answer before its timeout.
    void timeOutNext(quint8 endpoint) { timeoutPending = endpoint; }

    bool pullupOn() const { return pullup; }
    bool overdrive() const { return speed == 2; }
    double usbTimeUs() const { return usbUs; }
    void resetUsbTime() { usbUs = 0.0; }
    const QStringList& violations() const { return recordedViolations; }

private:
    /// Applies an injected fault to a transfer on `endpoint`; Done when there is none.
    Result fault(quint8 endpoint, int timeoutMs);
    void powerUp();
    void controlCommand(quint16 value);
    void modeCommand(quint16 code, quint16 value);
    void communicationCommand(quint16 value, quint16 index);
    void oneWireReset(quint16 value, quint16 index);
    void search(quint16 value, quint16 index);
    /// One search pass along `path`; false when no device answered. `discrepancies` gets a 1
    /// for each bit where devices differed.
    bool searchPass(quint8 command, const QByteArray& path, QByteArray* rom, QByteArray* discrepancies);
    void toEp3(const QByteArray& bytes);
    void violation(const QString& text) { recordedViolations << text; }
    static int packets(int bytes) { return qMax(1, (bytes + 63) / 64); }

    std::shared_ptr<SimBus> bus_;
    bool plugged = true;
    // Mode registers.
    quint8 pulseEnable = 0;
    bool speedChangeEnable = false;
    quint8 speed = 0;
    quint8 pullupDuration = 0x20;
    quint8 modeRegisters[8] = {};
    // State.
    QByteArray ep2;
    QByteArray ep3;
    QByteArray results;
    bool pullup = false;
    bool halted = false;
    quint8 haltedEndpoints = 0;
    int stallPending = -1;
    int timeoutPending = -1;
    double usbUs = 0.0;
    QStringList recordedViolations;
};
