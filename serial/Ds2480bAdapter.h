#pragma once

#include "line/OneWireAdapter.h"
#include "serial/ByteChannel.h"

#include <memory>

/// A DS2480B serial 1-Wire line driver (DS9097U and the USB-serial adapters built on it) over
/// a byte channel. Standard speed uses the chip's flexible timing at 9600 bit/s, overdrive the
/// overdrive timing at 115200 bit/s. Blocks go out in data mode, 64 bytes per write with E3h
/// doubled; the search uses the chip's search accelerator, one ROM per write. A strong pull-up
/// after a byte is held until it is switched off. After any failed exchange the adapter is
/// detected again, so the next operation starts from a known state; when it does not answer
/// that detection it counts as gone until it is set up afresh. Reset answers of every chip
/// revision are taken; the presence decides.
class Ds2480bAdapter : public OneWireAdapter
{
public:
    /// `name` goes into the description ("DS2480B, NAME").
    Ds2480bAdapter(std::unique_ptr<ByteChannel> channel, const QString& name);
    ~Ds2480bAdapter() override;

    /// The detection handshake: break, calibration byte, configuration echo. False with the
    /// status set when no DS2480B answers.
    bool detect();
    /// How long one exchange may take before it counts as failed.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    QString description() const override;
    bool setup() override;
    bool identifiesItself() const override { return m_detected; }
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
    enum class Mode { Command, Data };

    /// Writes `bytes` and reads `answerSize` bytes back; on failure the status is set and the
    /// adapter detected again.
    bool exchange(const QByteArray& bytes, int answerSize, QByteArray* answer);
    bool detectOnce();
    /// Switches the chip and the port to `baud`, checking the chip's rate afterwards.
    bool switchBaud(int baud);
    /// Puts the mode switch `bytes` needs in front of them.
    QByteArray inMode(Mode wanted, const QByteArray& bytes);
    /// Ends a strong pull-up that is on.
    bool endPullup();
    quint8 speedBits() const;
    bool failed(Status status);
    /// Logs the chip revision of a reset answer the first time it is seen.
    void noteRevision(quint8 resetAnswer);

    std::unique_ptr<ByteChannel> m_channel;
    QString m_name;
    Mode m_mode = Mode::Command;
    Speed m_speed = Speed::Standard;
    int m_baud = 9600;
    bool m_detected = false;
    bool m_pullupArmed = false;
    bool m_pullupOn = false;
    int m_revision = -1;
    int m_timeoutMs = 500;
};
