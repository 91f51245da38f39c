#pragma once

#include "sim/SimChip.h"
#include "sim/SimClock.h"

#include <QDateTime>

#include <memory>
#include <vector>

/// The simulated 1-Wire bus: the chips plugged into it and the exchange of bits and bytes on
/// the wire. It handles the ROM layer (Read, Match, Search, Conditional Search, Skip, Overdrive
/// Skip/Match, Resume) for the chips and hands the function layer to the selected chip(s). It
/// counts line time bit slot by bit slot (70 us per bit at standard speed, 9.25 us in overdrive,
/// resets 960/121 us). Adapters (the simulated adapter, the serial adapter emulator) drive it;
/// faults can be injected per chip and for the whole bus.
/// Bit-level traffic is modelled during the ROM search; elsewhere the chips work byte by byte.
class SimBus
{
public:
    enum class Presence { Present, None, Short };

    /// A bus on the computer's clock.
    SimBus();
    /// A bus on a virtual clock standing at `start`.
    explicit SimBus(const QDateTime& start);
    ~SimBus();
    SimBus(const SimBus&) = delete;
    SimBus& operator=(const SimBus&) = delete;

    SimClock& clock() { return m_clock; }

    /// Plugs a chip into the bus (touched); returns its index.
    int addChip(std::unique_ptr<SimChip> chip);
    int chipCount() const { return int(m_plugged.size()); }
    SimChip& chip(int index) { return *m_plugged.at(size_t(index)).chip; }

    /// Takes a chip off the bus, or touches it to the bus again.
    void lift(int index);
    void touch(int index);
    bool isTouched(int index) const { return m_plugged.at(size_t(index)).touched; }
    /// The chip leaves the bus after `bytes` more function-layer bytes, counted afresh from each
    /// touch until that count has lifted it once.
    void liftAfterBytes(int index, qint64 bytes);
    /// The chip leaves or touches the bus when the clock reaches `time`.
    void liftAt(int index, const QDateTime& time);
    void touchAt(int index, const QDateTime& time);
    /// The CRC byte of the chip's ROM is read wrong in the next search that finds it.
    void corruptNextRomRead(int index);

    /// A shorted bus: resets report a short, reads give zeros.
    void setShorted(bool shorted) { m_shorted = shorted; }
    bool isShorted() const { return m_shorted; }

    /// Line time used since construction or the last resetLineTime(), in microseconds.
    double lineTimeUs() const { return m_lineTime; }
    void resetLineTime() { m_lineTime = 0.0; }

    /// Reset pulse at standard or overdrive speed.
    Presence reset(bool overdrive);
    /// One time slot: writes `bit` (a 1 reads the bus); returns the bus's bit.
    int touchBit(bool bit, bool overdrive);
    /// Eight time slots; `strongPullup`: the master holds the bus high after the last one.
    quint8 touchByte(quint8 byte, bool overdrive, bool strongPullup);
    /// True while the bus is in a ROM search, where every slot counts on its own; elsewhere the
    /// chips answer whole bytes.
    bool exchangesBits() const { return m_phase == Phase::Search || m_phase == Phase::Inactive; }
    /// `ms` of line time pass: a virtual clock moves (true), the computer's clock does not (false).
    bool advance(int ms);

private:
    enum class Phase { Inactive, RomCommand, ReadRom, MatchRom, Search, Selected };

    struct Slot
    {
        std::unique_ptr<SimChip> chip;
        bool touched = true;
        bool overdrive = false;
        bool corruptRom = false;
        qint64 bytesLeft = -1;
        /// The count a touch starts again until the chip has been lifted by it.
        qint64 liftAfterBytes = -1;
        qint64 liftAtMs = -1;
        qint64 touchAtMs = -1;
    };

    void addTime(double us) { m_lineTime += us; }
    /// Applies scheduled lifts and touches, and lets every chip on the bus catch up.
    void runSchedule();
    QByteArray presentedRom(const Slot& slot) const;
    void romCommand(quint8 command);
    void finishMatch();
    quint8 exchangeSelected(quint8 byte, bool strongPullup);

    SimClock m_clock;
    std::vector<Slot> m_plugged;
    /// Chips taking part in the current ROM or function command.
    std::vector<size_t> m_active;
    Phase m_phase = Phase::Inactive;
    QByteArray m_romBytes;
    bool m_overdriveMatch = false;
    int m_searchBitIndex = 0;
    int m_searchSlot = 0;
    int m_lastSelected = -1;
    bool m_shorted = false;
    double m_lineTime = 0.0;
};
