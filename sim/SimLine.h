#pragma once

#include "onewire/line/OneWireAdapter.h"
#include "sim/SimChip.h"
#include "sim/SimClock.h"

#include <QDateTime>

#include <memory>
#include <vector>

/// A simulated 1-Wire line with its adapter: the line handles the ROM layer (Read, Match,
/// Search, Conditional Search, Skip, Overdrive Skip/Match, Resume) for the chips plugged into
/// it and hands the function layer to the selected chip(s). It counts line time bit slot by
/// bit slot (70 us per bit at standard speed, 9.25 us in overdrive, resets 960/121 us), and its
/// waits advance a virtual clock instead of sleeping. Faults can be injected per chip and line.
/// Bit-level traffic is modelled during the ROM search; elsewhere the chips work byte by byte.
class SimLine : public OneWireAdapter
{
public:
    /// A line on the computer's clock.
    SimLine();
    /// A line on a virtual clock standing at `start`.
    explicit SimLine(const QDateTime& start);
    ~SimLine() override;

    SimClock& clock() { return clock_; }

    /// Plugs a chip into the line (touched); returns its index.
    int addChip(std::unique_ptr<SimChip> chip);
    int chipCount() const { return int(plugged.size()); }
    SimChip& chip(int index) { return *plugged.at(size_t(index)).chip; }

    /// Takes a chip off the line, or touches it to the line again.
    void lift(int index);
    void touch(int index);
    bool isTouched(int index) const { return plugged.at(size_t(index)).touched; }
    /// The chip leaves the line after `bytes` more function-layer bytes.
    void liftAfterBytes(int index, qint64 bytes);
    /// The chip leaves or touches the line when the clock reaches `time`.
    void liftAt(int index, const QDateTime& time);
    void touchAt(int index, const QDateTime& time);
    /// The CRC byte of the chip's ROM is read wrong in the next search that finds it.
    void corruptNextRomRead(int index);

    /// A shorted line: resets report a short, reads give zeros.
    void setShorted(bool shorted) { shorted_ = shorted; }
    /// An unplugged adapter answers nothing at all.
    void setConnected(bool connected) { connected_ = connected; }
    /// An adapter that is plugged in but does not answer its set-up.
    void setAnswersSetup(bool answers) { answersSetup = answers; }
    void setDescription(const QString& text) { description_ = text; }
    /// An adapter that cannot switch the line to overdrive speed.
    void setOverdriveCapable(bool capable) { overdriveCapable = capable; }

    /// Line time used since construction or the last resetLineTime(), in microseconds.
    double lineTimeUs() const { return lineTime; }
    void resetLineTime() { lineTime = 0.0; }

    QString description() const override { return description_; }
    bool setup() override;
    ResetResult reset() override;
    int touchBit(bool bit) override;
    int touchByte(quint8 byte) override;
    bool supportsOverdrive() const override { return overdriveCapable; }
    Speed speed() const override { return speed_; }
    void setSpeed(Speed speed) override { speed_ = speed; }
    void setStrongPullup(bool on) override { strongPullupArmed = on; }
    void wait(int ms) override;
    bool hasVirtualTime() const override { return clock_.isVirtual(); }

private:
    enum class Phase { Inactive, RomCommand, ReadRom, MatchRom, Search, Selected };

    struct Slot
    {
        std::unique_ptr<SimChip> chip;
        bool touched = true;
        bool overdrive = false;
        bool corruptRom = false;
        qint64 bytesLeft = -1;
        qint64 liftAtMs = -1;
        qint64 touchAtMs = -1;
    };

    void addTime(double us) { lineTime += us; }
    double bitTimeUs() const;
    /// Applies scheduled lifts and touches, and lets every chip on the line catch up.
    void runSchedule();
    QByteArray presentedRom(const Slot& slot) const;
    void romCommand(quint8 command);
    void finishMatch();
    quint8 exchangeSelected(quint8 byte, bool strongPullup);

    SimClock clock_;
    std::vector<Slot> plugged;
    /// Chips taking part in the current ROM or function command.
    std::vector<size_t> active;
    Phase phase = Phase::Inactive;
    QByteArray romBytes;
    bool overdriveMatch = false;
    int searchBitIndex = 0;
    int searchSlot = 0;
    int lastSelected = -1;
    Speed speed_ = Speed::Standard;
    bool strongPullupArmed = false;
    bool shorted_ = false;
    bool connected_ = true;
    bool answersSetup = true;
    bool overdriveCapable = true;
    QString description_;
    double lineTime = 0.0;
};
