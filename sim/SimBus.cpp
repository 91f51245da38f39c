/*
 * Simulates the 1-Wire line. Chips sit in slots, and m_active holds the indices of the chips still
 * taking part since the last reset. reset() first applies any due lift or touch, then activates
 * the touched chips at the reset's speed. touchByte and touchBit then step through the phases (ROM
 * command, read, match, search, selected), drop the chips that do not qualify and pass bytes to
 * the selected ones. Every operation adds its line time, and advance() moves a virtual clock and
 * runs the schedule.
 */
#include "sim/SimBus.h"

#include <algorithm>

namespace {

// Line time per slot and per reset in microseconds: a standard byte costs 8 × 70 = 560 µs, an
// overdrive byte 8 × 9.25 = 74 µs.
constexpr double standardBitUs = 70.0;
constexpr double overdriveBitUs = 9.25;
constexpr double standardResetUs = 960.0;
constexpr double overdriveResetUs = 121.0;

enum RomCommand : quint8 {
    ReadRom = 0x33,
    MatchRom = 0x55,
    SearchRom = 0xF0,
    ConditionalSearch = 0xEC,
    SkipRom = 0xCC,
    OverdriveSkipRom = 0x3C,
    OverdriveMatchRom = 0x69,
    ResumeRom = 0xA5,
};

bool romBit(const QByteArray& rom, int bit)
{
    return (quint8(rom.at(bit / 8)) >> (bit % 8)) & 1;
}

} // namespace

SimBus::SimBus() = default;

SimBus::SimBus(const QDateTime& start)
    : m_clock(start)
{ }

SimBus::~SimBus() = default;

// Returns the index that every other per-chip call takes.
int SimBus::addChip(std::unique_ptr<SimChip> chip)
{
    Slot slot;
    slot.chip = std::move(chip);
    m_plugged.push_back(std::move(slot));
    return int(m_plugged.size()) - 1;
}

// A lifted chip leaves the active set at once and forgets overdrive; the chip object itself is not
// called.
void SimBus::lift(int index)
{
    Slot& slot = m_plugged.at(size_t(index));
    slot.touched = false;
    slot.overdrive = false;
    m_active.erase(std::remove(m_active.begin(), m_active.end(), size_t(index)), m_active.end());
}

void SimBus::touch(int index)
{
    Slot& slot = m_plugged.at(size_t(index));
    // Touching a chip that is already on the line changes nothing.
    if (slot.touched)
        return;
    // A chip touched to the line is powered up afresh: it waits for a reset at standard speed.
    slot.touched = true;
    slot.overdrive = false;
    // The byte budget from liftAfterBytes starts again with each touch.
    slot.bytesLeft = slot.liftAfterBytes;
}

// bytes is both the live count and the value touch() restores. exchangeSelected lifts the chip
// when the count reaches 0 and counts down only positive values, so a negative count sets no
// limit. With 2, the chip answers two selected bytes and is lifted at the third.
void SimBus::liftAfterBytes(int index, qint64 bytes)
{
    Slot& slot = m_plugged.at(size_t(index));
    slot.bytesLeft = bytes;
    slot.liftAfterBytes = bytes;
}

void SimBus::liftAt(int index, const QDateTime& time)
{
    m_plugged.at(size_t(index)).liftAtMs = time.toMSecsSinceEpoch();
}

void SimBus::touchAt(int index, const QDateTime& time)
{
    m_plugged.at(size_t(index)).touchAtMs = time.toMSecsSinceEpoch();
}

// Only the search reads the flag; it flips the low bit of ROM byte 7, and a completed search
// clears it for the chips that finish.
void SimBus::corruptNextRomRead(int index)
{
    m_plugged.at(size_t(index)).corruptRom = true;
}

// A due lift is applied before a due touch, so a slot with both due ends up touched; -1 marks
// nothing scheduled. Each touched chip is then asked to catch up.
void SimBus::runSchedule()
{
    const qint64 now = m_clock.nowMs();
    for (size_t i = 0; i < m_plugged.size(); ++i) {
        Slot& slot = m_plugged[i];
        if (slot.liftAtMs >= 0 && now >= slot.liftAtMs) {
            slot.liftAtMs = -1;
            lift(int(i));
        }
        if (slot.touchAtMs >= 0 && now >= slot.touchAtMs) {
            slot.touchAtMs = -1;
            touch(int(i));
        }
        if (slot.touched)
            slot.chip->catchUp();
    }
}

SimBus::Presence SimBus::reset(bool overdrive)
{
    // The reset takes its line time even on a shorted line, and a short ends any phase.
    addTime(overdrive ? overdriveResetUs : standardResetUs);
    if (m_shorted) {
        m_phase = Phase::Inactive;
        return Presence::Short;
    }
    // The schedule runs before presence is judged, so a chip due to change does so at this reset.
    runSchedule();

    // A standard-speed reset returns every chip to standard speed; an overdrive reset is too
    // short for chips at standard speed, so only chips in overdrive answer it.
    m_active.clear();
    for (size_t i = 0; i < m_plugged.size(); ++i) {
        Slot& slot = m_plugged[i];
        if (!slot.touched)
            continue;
        if (!overdrive)
            slot.overdrive = false;
        else if (!slot.overdrive)
            continue;
        slot.chip->reset();
        m_active.push_back(i);
    }
    m_phase = m_active.empty() ? Phase::Inactive : Phase::RomCommand;
    return m_active.empty() ? Presence::None : Presence::Present;
}

QByteArray SimBus::presentedRom(const Slot& slot) const
{
    QByteArray rom = slot.chip->rom();
    if (slot.corruptRom)
        rom[7] = char(quint8(rom.at(7)) ^ 0x01);
    return rom;
}

// Outside a search the master reads back what it wrote. In a search each ROM bit takes three
// slots: m_searchSlot 0 and 1 read the bit and its complement, slot 2 takes the direction. Two
// chips with bits 0 and 1 give 0 on the first read and 0 on the complement, which shows they
// differ.
int SimBus::touchBit(bool bit, bool overdrive)
{
    addTime(overdrive ? overdriveBitUs : standardBitUs);
    if (m_shorted)
        return 0;
    if (m_phase != Phase::Search)
        return bit;

    // Every chip still in the search drives its ROM bit, then its complement, then reads the
    // master's direction and drops out when it differs (wired AND: a 0 wins).
    int answer = 1;
    if (m_searchSlot < 2) {
        for (size_t i : m_active) {
            const bool own = romBit(presentedRom(m_plugged[i]), m_searchBitIndex);
            if ((m_searchSlot == 0 ? own : !own) == false)
                answer = 0;
        }
        ++m_searchSlot;
        return answer;
    }
    m_active.erase(
        std::remove_if(m_active.begin(), m_active.end(),
                       [&](size_t i) { return romBit(presentedRom(m_plugged[i]), m_searchBitIndex) != bit; }),
        m_active.end());
    m_searchSlot = 0;
    // After 64 directions the survivors are selected, and a single survivor becomes the Resume ROM
    // target.
    if (++m_searchBitIndex == 64) {
        for (size_t i : m_active)
            m_plugged[i].corruptRom = false;
        m_phase = m_active.empty() ? Phase::Inactive : Phase::Selected;
        if (m_active.size() == 1)
            m_lastSelected = int(m_active.front());
    }
    return bit;
}

quint8 SimBus::touchByte(quint8 byte, bool overdrive, bool strongPullup)
{
    // During a search a byte is eight single slots, so a search driven by byte writes takes the
    // same path.
    if (m_phase == Phase::Search) {
        int answer = 0;
        for (int bit = 0; bit < 8; ++bit)
            answer |= touchBit((byte >> bit) & 1, overdrive) << bit;
        return quint8(answer);
    }
    // The byte's line time is counted before the short check.
    addTime(8 * (overdrive ? overdriveBitUs : standardBitUs));
    if (m_shorted)
        return 0;
    // A chip hears only bytes at its own speed (after Overdrive Match ROM the ROM bytes already
    // come fast); at the other speed it loses track until the next reset.
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                  [&](size_t i) {
                                      return (m_plugged[i].overdrive
                                              || (m_phase == Phase::MatchRom && m_overdriveMatch))
                                          != overdrive;
                                  }),
                   m_active.end());
    if (m_active.empty())
        m_phase = Phase::Inactive;

    switch (m_phase) {
    case Phase::RomCommand:
        romCommand(byte);
        return byte;
    // Read ROM ANDs the byte written with each active chip's ROM byte at the current position:
    // writing FFh reads the ROM, and several chips give the AND of their ROMs.
    case Phase::ReadRom: {
        quint8 answer = byte;
        for (size_t i : m_active)
            answer &= quint8(m_plugged[i].chip->rom().at(m_romBytes.size()));
        m_romBytes.append(char(answer));
        if (m_romBytes.size() == 8)
            m_phase = m_active.empty() ? Phase::Inactive : Phase::Selected;
        return answer;
    }
    case Phase::MatchRom:
        m_romBytes.append(char(byte));
        if (m_romBytes.size() == 8)
            finishMatch();
        return byte;
    case Phase::Selected:
        return exchangeSelected(byte, strongPullup);
    case Phase::Inactive:
    case Phase::Search:
        break;
    }
    return byte;
}

// Clears the ROM byte buffer and sets the next phase; an unknown command makes the line inactive
// until the next reset.
void SimBus::romCommand(quint8 command)
{
    m_romBytes.clear();
    switch (command) {
    case ReadRom:
        m_phase = Phase::ReadRom;
        return;
    case MatchRom:
    case OverdriveMatchRom:
        m_overdriveMatch = command == OverdriveMatchRom;
        m_phase = Phase::MatchRom;
        return;
    case SearchRom:
    case ConditionalSearch:
        if (command == ConditionalSearch)
            m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                          [&](size_t i) { return !m_plugged[i].chip->alarmSearchCondition(); }),
                           m_active.end());
        m_searchBitIndex = 0;
        m_searchSlot = 0;
        m_phase = Phase::Search;
        return;
    case SkipRom:
        m_phase = Phase::Selected;
        return;
    // Chips without overdrive drop out; the rest switch to overdrive and stay there until a
    // standard-speed reset or a lift.
    case OverdriveSkipRom:
        m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                      [&](size_t i) { return !m_plugged[i].chip->supportsOverdrive(); }),
                       m_active.end());
        for (size_t i : m_active)
            m_plugged[i].overdrive = true;
        m_phase = m_active.empty() ? Phase::Inactive : Phase::Selected;
        return;
    // Keeps only the chip last selected by a match or a completed search, and only if it supports
    // resume.
    case ResumeRom:
        m_active.erase(
            std::remove_if(m_active.begin(), m_active.end(),
                           [&](size_t i) { return int(i) != m_lastSelected || !m_plugged[i].chip->supportsResume(); }),
            m_active.end());
        m_phase = m_active.empty() ? Phase::Inactive : Phase::Selected;
        return;
    default:
        m_phase = Phase::Inactive;
        return;
    }
}

// Chips whose ROM differs from the 8 bytes drop out. With Overdrive Match ROM, chips without
// overdrive drop out as well and the rest enter overdrive. The first survivor becomes the Resume
// ROM target.
void SimBus::finishMatch()
{
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                  [&](size_t i) {
                                      return m_plugged[i].chip->rom() != m_romBytes
                                          || (m_overdriveMatch && !m_plugged[i].chip->supportsOverdrive());
                                  }),
                   m_active.end());
    if (m_overdriveMatch)
        for (size_t i : m_active)
            m_plugged[i].overdrive = true;
    m_phase = m_active.empty() ? Phase::Inactive : Phase::Selected;
    if (!m_active.empty())
        m_lastSelected = int(m_active.front());
}

// Iterates over a copy because lift() erases from m_active. A chip whose byte budget is 0 is
// lifted before the byte and does not answer. The other chips' answers are ANDed with the byte
// written, as on a wired-AND line.
quint8 SimBus::exchangeSelected(quint8 byte, bool strongPullup)
{
    quint8 answer = byte;
    for (size_t i : std::vector<size_t>(m_active)) {
        Slot& slot = m_plugged[i];
        if (slot.bytesLeft == 0) {
            slot.liftAfterBytes = -1;
            lift(int(i));
            continue;
        }
        if (slot.bytesLeft > 0)
            --slot.bytesLeft;
        answer &= slot.chip->exchange(byte, strongPullup);
    }
    return answer;
}

// Line time grows even on a real clock; only a virtual clock is moved and its schedule run. The
// result tells the caller whether a virtual clock took the time, which Ds2490Emulator::sleep uses
// to skip a real sleep.
bool SimBus::advance(int ms)
{
    if (ms <= 0)
        return m_clock.isVirtual();
    addTime(ms * 1000.0);
    if (!m_clock.isVirtual())
        return false;
    m_clock.advanceMs(ms);
    runSchedule();
    return true;
}
