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

    SimBus& bus() { return *m_bus; }

    Result control(quint8 request, quint16 value, quint16 index, int timeoutMs) override;
    Result bulkOut(const QByteArray& data, int timeoutMs) override;
    Result bulkIn(int maxLength, int timeoutMs, QByteArray* data) override;
    Result interruptIn(int maxLength, int timeoutMs, QByteArray* data) override;
    bool clearHalt(Endpoint endpoint) override;
    bool resetDevice() override;
    void sleep(int ms) override;

    /// The device leaves the bus: every transfer fails until plugIn().
    void unplug() { m_plugged = false; }
    /// Plugged in again: power-up defaults.
    void plugIn();
    /// The next transfer on `endpoint` (0 for control) stalls; the endpoint stays halted until
    /// cleared (control recovers by itself with the next request).
    void stallNext(quint8 endpoint) { m_stallPending = endpoint; }
    /// The next transfer on `endpoint` gets no answer before its timeout.
    void timeOutNext(quint8 endpoint) { m_timeoutPending = endpoint; }

    bool pullupOn() const { return m_pullup; }
    bool overdrive() const { return m_speed == 2; }
    double usbTimeUs() const { return m_usbUs; }
    void resetUsbTime() { m_usbUs = 0.0; }
    const QStringList& violations() const { return m_recordedViolations; }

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
    void violation(const QString& text) { m_recordedViolations << text; }
    static int packets(int bytes) { return qMax(1, (bytes + 63) / 64); }

    std::shared_ptr<SimBus> m_bus;
    bool m_plugged = true;
    // Mode registers.
    quint8 m_pulseEnable = 0;
    bool m_speedChangeEnable = false;
    quint8 m_speed = 0;
    quint8 m_pullupDuration = 0x20;
    quint8 m_modeRegisters[8] = {};
    // State.
    QByteArray m_ep2;
    QByteArray m_ep3;
    QByteArray m_results;
    bool m_pullup = false;
    bool m_halted = false;
    quint8 m_haltedEndpoints = 0;
    int m_stallPending = -1;
    int m_timeoutPending = -1;
    double m_usbUs = 0.0;
    QStringList m_recordedViolations;
};
