#include "sim/SimBus.h"

#include <algorithm>

namespace {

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

SimBus::SimBus(const QDateTime& start) : clock_(start) {}

SimBus::~SimBus() = default;

int SimBus::addChip(std::unique_ptr<SimChip> chip)
{
    Slot slot;
    slot.chip = std::move(chip);
    plugged.push_back(std::move(slot));
    return int(plugged.size()) - 1;
}

void SimBus::lift(int index)
{
    Slot& slot = plugged.at(size_t(index));
    slot.touched = false;
    slot.overdrive = false;
    active.erase(std::remove(active.begin(), active.end(), size_t(index)), active.end());
}

void SimBus::touch(int index)
{
    Slot& slot = plugged.at(size_t(index));
    if (slot.touched)
        return;
    // A chip touched to the line is powered up afresh: it waits for a reset at standard speed.
    slot.touched = true;
    slot.overdrive = false;
    slot.bytesLeft = -1;
}

void SimBus::liftAfterBytes(int index, qint64 bytes)
{
    plugged.at(size_t(index)).bytesLeft = bytes;
}

void SimBus::liftAt(int index, const QDateTime& time)
{
    plugged.at(size_t(index)).liftAtMs = time.toMSecsSinceEpoch();
}

void SimBus::touchAt(int index, const QDateTime& time)
{
    plugged.at(size_t(index)).touchAtMs = time.toMSecsSinceEpoch();
}

void SimBus::corruptNextRomRead(int index)
{
    plugged.at(size_t(index)).corruptRom = true;
}

void SimBus::runSchedule()
{
    const qint64 now = clock_.nowMs();
    for (size_t i = 0; i < plugged.size(); ++i) {
        Slot& slot = plugged[i];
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
    addTime(overdrive ? overdriveResetUs : standardResetUs);
    if (shorted_) {
        phase = Phase::Inactive;
        return Presence::Short;
    }
    runSchedule();

    // A standard-speed reset returns every chip to standard speed; an overdrive reset is too
    // short for chips at standard speed, so only chips in overdrive answer it.
    active.clear();
    for (size_t i = 0; i < plugged.size(); ++i) {
        Slot& slot = plugged[i];
        if (!slot.touched)
            continue;
        if (!overdrive)
            slot.overdrive = false;
        else if (!slot.overdrive)
            continue;
        slot.chip->reset();
        active.push_back(i);
    }
    phase = active.empty() ? Phase::Inactive : Phase::RomCommand;
    return active.empty() ? Presence::None : Presence::Present;
}

QByteArray SimBus::presentedRom(const Slot& slot) const
{
    QByteArray rom = slot.chip->rom();
    if (slot.corruptRom)
        rom[7] = char(quint8(rom.at(7)) ^ 0x01);
    return rom;
}

int SimBus::touchBit(bool bit, bool overdrive)
{
    addTime(overdrive ? overdriveBitUs : standardBitUs);
    if (shorted_)
        return 0;
    if (phase != Phase::Search)
        return bit;

    // Every chip still in the search drives its ROM bit, then its complement, then reads the
    // master's direction and drops out when it differs (wired AND: a 0 wins).
    int answer = 1;
    if (searchSlot < 2) {
        for (size_t i : active) {
            const bool own = romBit(presentedRom(plugged[i]), searchBitIndex);
            if ((searchSlot == 0 ? own : !own) == false)
                answer = 0;
        }
        ++searchSlot;
        return answer;
    }
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](size_t i) { return romBit(presentedRom(plugged[i]), searchBitIndex) != bit; }),
                 active.end());
    searchSlot = 0;
    if (++searchBitIndex == 64) {
        for (size_t i : active)
            plugged[i].corruptRom = false;
        phase = active.empty() ? Phase::Inactive : Phase::Selected;
        if (active.size() == 1)
            lastSelected = int(active.front());
    }
    return bit;
}

quint8 SimBus::touchByte(quint8 byte, bool overdrive, bool strongPullup)
{
    if (phase == Phase::Search) {
        int answer = 0;
        for (int bit = 0; bit < 8; ++bit)
            answer |= touchBit((byte >> bit) & 1, overdrive) << bit;
        return quint8(answer);
    }
    addTime(8 * (overdrive ? overdriveBitUs : standardBitUs));
    if (shorted_)
        return 0;
    // A chip hears only bytes at its own speed (after Overdrive Match ROM the ROM bytes already
    // come fast); at the other speed it loses track until the next reset.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](size_t i) {
                                    return (plugged[i].overdrive || (phase == Phase::MatchRom && overdriveMatch)) != overdrive;
                                }),
                 active.end());
    if (active.empty())
        phase = Phase::Inactive;

    switch (phase) {
    case Phase::RomCommand:
        romCommand(byte);
        return byte;
    case Phase::ReadRom: {
        quint8 answer = byte;
        for (size_t i : active)
            answer &= quint8(plugged[i].chip->rom().at(romBytes.size()));
        romBytes.append(char(answer));
        if (romBytes.size() == 8)
            phase = active.empty() ? Phase::Inactive : Phase::Selected;
        return answer;
    }
    case Phase::MatchRom:
        romBytes.append(char(byte));
        if (romBytes.size() == 8)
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

void SimBus::romCommand(quint8 command)
{
    romBytes.clear();
    switch (command) {
    case ReadRom:
        phase = Phase::ReadRom;
        return;
    case MatchRom:
    case OverdriveMatchRom:
        overdriveMatch = command == OverdriveMatchRom;
        phase = Phase::MatchRom;
        return;
    case SearchRom:
    case ConditionalSearch:
        if (command == ConditionalSearch)
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [&](size_t i) { return !plugged[i].chip->alarmSearchCondition(); }),
                         active.end());
        searchBitIndex = 0;
        searchSlot = 0;
        phase = Phase::Search;
        return;
    case SkipRom:
        phase = Phase::Selected;
        return;
    case OverdriveSkipRom:
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](size_t i) { return !plugged[i].chip->supportsOverdrive(); }),
                     active.end());
        for (size_t i : active)
            plugged[i].overdrive = true;
        phase = active.empty() ? Phase::Inactive : Phase::Selected;
        return;
    case ResumeRom:
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](size_t i) {
                                        return int(i) != lastSelected || !plugged[i].chip->supportsResume();
                                    }),
                     active.end());
        phase = active.empty() ? Phase::Inactive : Phase::Selected;
        return;
    default:
        phase = Phase::Inactive;
        return;
    }
}

void SimBus::finishMatch()
{
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](size_t i) {
                                    return plugged[i].chip->rom() != romBytes
                                           || (overdriveMatch && !plugged[i].chip->supportsOverdrive());
                                }),
                 active.end());
    if (overdriveMatch)
        for (size_t i : active)
            plugged[i].overdrive = true;
    phase = active.empty() ? Phase::Inactive : Phase::Selected;
    if (!active.empty())
        lastSelected = int(active.front());
}

quint8 SimBus::exchangeSelected(quint8 byte, bool strongPullup)
{
    quint8 answer = byte;
    for (size_t i : std::vector<size_t>(active)) {
        Slot& slot = plugged[i];
        if (slot.bytesLeft == 0) {
            lift(int(i));
            continue;
        }
        if (slot.bytesLeft > 0)
            --slot.bytesLeft;
        answer &= slot.chip->exchange(byte, strongPullup);
    }
    return answer;
}

bool SimBus::advance(int ms)
{
    if (ms <= 0)
        return clock_.isVirtual();
    addTime(ms * 1000.0);
    if (!clock_.isVirtual())
        return false;
    clock_.advanceMs(ms);
    runSchedule();
    return true;
}
