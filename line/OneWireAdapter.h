#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

/// One 1-Wire line as a backend (simulated adapter, serial DS2480B, later USB) offers it.
/// The driver layer (TMDriver.h) is written once over this interface. Byte and bit operations
/// return the value read back, or a negative number when the adapter itself failed; status()
/// then tells why.
class OneWireAdapter
{
public:
    enum class ResetResult { Presence, NoPresence, Short, Failed };
    /// Why the last failed operation failed. Crc is set by the callers that check the data.
    enum class Status { Ok, NoPresence, Short, Crc, Timeout, AdapterGone, Busy };
    enum class Speed { Standard, Overdrive };

    /// One step of the ROM search: the bit read, its complement, and the direction written.
    struct Triplet
    {
        bool idBit = true;
        bool complementBit = true;
        bool direction = true;
        bool ok = false;
    };

    /// State of a ROM search between steps (the classic last-discrepancy search).
    struct SearchState
    {
        std::array<quint8, 8> rom{};
        int lastDiscrepancy = 0;
        bool lastDevice = false;
    };

    OneWireAdapter() = default;
    virtual ~OneWireAdapter() = default;
    OneWireAdapter(const OneWireAdapter&) = delete;
    OneWireAdapter& operator=(const OneWireAdapter&) = delete;

    /// Short English text of a status for the debug log ("no presence", "adapter gone").
    static QString statusText(Status status);
    Status status() const { return m_status; }

    /// Text shown beside the adapter state, for example "Симулятор линии 1-Wire".
    virtual QString description() const = 0;
    /// Whether the adapter answers its set-up handshake now.
    virtual bool setup() = 0;
    /// True when the backend itself has identified the adapter (a DS2480B answered its
    /// detection); then the adapter counts as found without an identification chip on the line.
    virtual bool identifiesItself() const { return false; }

    /// Reset pulse at the current speed and the presence answer.
    virtual ResetResult reset() = 0;
    /// One time slot: writes `bit` (a 1 reads the line), returns the line's bit or < 0.
    virtual int touchBit(bool bit) = 0;
    /// Eight time slots, least significant bit first; returns the byte read or < 0.
    virtual int touchByte(quint8 byte) = 0;
    /// Touches every byte in turn; an empty result means the adapter failed.
    virtual QByteArray touchBlock(const QByteArray& bytes);

    /// Reads a ROM bit and its complement, then writes the direction to follow: the bit itself
    /// when they differ, otherwise `preferred`.
    virtual Triplet searchTriplet(bool preferred);
    /// Finds the next ROM of the search (Search ROM, or Conditional Search with `alarmOnly`)
    /// in true 1-Wire order, from the least significant ROM bit. False when none is left or the
    /// line did not answer; the ROM is not checked for its CRC here.
    virtual bool searchStep(SearchState& state, bool alarmOnly);

    virtual bool supportsOverdrive() const = 0;
    virtual Speed speed() const = 0;
    virtual void setSpeed(Speed speed) = 0;
    /// `on`: strong pull-up is applied after the next byte and held until switched off.
    /// `off`: back to the normal pull-up at once.
    virtual void setStrongPullup(bool on) = 0;

    /// Waits `ms` milliseconds of line time. The default sleeps; a simulated line with a
    /// virtual clock advances that clock instead.
    virtual void wait(int ms);
    /// True when wait() moves a virtual clock instead of taking the computer's time.
    virtual bool hasVirtualTime() const { return false; }

protected:
    void setStatus(Status status) { m_status = status; }
    /// Records why a reset found no device and returns `result`.
    ResetResult resetFailed(ResetResult result);

private:
    Status m_status = Status::Ok;
};
