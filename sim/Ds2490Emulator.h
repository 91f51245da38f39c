#pragma once

#include "line/UsbTransport.h"
#include "sim/SimBus.h"

#include <QStringList>

#include <deque>
#include <memory>

/// The DS2490 USB 1-Wire bridge as its data sheet describes it, driving a simulated bus and
/// answering the four USB transfers: mode registers, the 128-byte FIFOs of endpoints 2 and 3
/// (a bulk-in shorter than what is waiting fails and flushes the buffer), the status packet with
/// its IDLE and SPUA bits and result bytes, communication commands executed at once, the strong
/// pull-up held until the host halts it, device reset to power-up defaults.
///
/// Beside the bus's line time it counts USB time: 1 ms per control transfer and per interrupt
/// poll, 1 ms per bulk packet of up to 64 bytes. Its clock (clockMs()) moves by both. Faults can
/// be injected per endpoint, and protocol mistakes a real chip would punish are recorded as
/// violations.
///
/// By default a command's bytes and results are all there when its control transfer returns.
/// Modes let it behave the other ways a real chip may, so that a backend relying on the default
/// is caught.
class Ds2490Emulator : public UsbTransport
{
public:
    static constexpr int fifoSize = 128;

    enum Mode : unsigned {
        Prompt = 0,
        /// The line work runs beside the USB transfers: EP3 fills and IDLE comes only as the
        /// command's line time passes on the emulator's clock (a bulk-in before then returns
        /// part of the bytes or none), and the first halt after a strong pull-up begins is lost
        /// (the chip is still closing the byte).
        LineTimeRuns = 0x1,
        /// A reset's result byte comes in the status packet after the first that shows IDLE.
        LateResetResult = 0x2,
        /// Status byte 0 holds the pulse-enable register as written (strong pull-up at bit 1)
        /// with the speed-change flag at bit 2, so bit 0 reads clear.
        EnableFlagsAsWritten = 0x4,
    };

    explicit Ds2490Emulator(std::shared_ptr<SimBus> bus, unsigned modes = Prompt);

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
    /// The next communication command is aborted: EP0F shows in the status and commands are
    /// refused until the device is reset.
    void abortNextCommand() { m_abortPending = true; }
    /// The next communication command takes `ms` longer on the line (a long line, a slow chip).
    void lengthenNextCommand(int ms) { m_lengthenUs = ms * 1000.0; }
    qint64 clockMs() override { return qint64(m_nowUs / 1000.0); }

    bool pullupOn() const { return m_pullup; }
    bool overdrive() const { return m_speed == 2; }
    double usbTimeUs() const { return m_usbUs; }
    void resetUsbTime() { m_usbUs = 0.0; }
    const QStringList& violations() const { return m_recordedViolations; }

private:
    /// A byte, or a result, due when the line has worked up to `atUs` on the emulator's clock.
    struct Due
    {
        double atUs;
        char byte;
        /// A reset result that the LateResetResult mode holds back one status packet.
        bool late;
    };

    /// Applies an injected fault to a transfer on `endpoint`; Done when there is none.
    Result fault(quint8 endpoint, int timeoutMs);
    /// USB time passes.
    void spend(double us);
    /// Moves the bytes and results whose line time has passed to EP3 and the status.
    void settle();
    /// Where the running command has got to on the emulator's clock.
    double lineNowUs() const { return m_commandStartUs + (m_bus->lineTimeUs() - m_commandLineUs); }
    bool busy() const { return m_nowUs < m_busyUntilUs; }
    void powerUp();
    void controlCommand(quint16 value);
    void modeCommand(quint16 code, quint16 value);
    void communicationCommand(quint16 value, quint16 index);
    void oneWireReset(quint16 value, quint16 index);
    void search(quint16 value, quint16 index);
    /// One search pass along `path`; false when no device answered. `discrepancies` gets a 1
    /// for each bit where devices differed.
    bool searchPass(quint8 command, const QByteArray& path, QByteArray* rom, QByteArray* discrepancies);
    /// Bytes the running command has read so far.
    void toEp3(const QByteArray& bytes);
    void toResults(char result, bool isResetResult);
    void violation(const QString& text) { m_recordedViolations << text; }
    static int packets(int bytes) { return qMax(1, (bytes + 63) / 64); }

    std::shared_ptr<SimBus> m_bus;
    unsigned m_modes;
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
    /// Reset results held back to the next status packet.
    QByteArray m_lateResults;
    std::deque<Due> m_ep3Due;
    std::deque<Due> m_resultsDue;
    bool m_pullup = false;
    bool m_haltLost = false;
    bool m_halted = false;
    bool m_abortPending = false;
    bool m_aborted = false;
    quint8 m_haltedEndpoints = 0;
    int m_stallPending = -1;
    int m_timeoutPending = -1;
    double m_usbUs = 0.0;
    double m_nowUs = 0.0;
    double m_busyUntilUs = 0.0;
    double m_lengthenUs = 0.0;
    double m_commandStartUs = 0.0;
    double m_commandLineUs = 0.0;
    QStringList m_recordedViolations;
};
