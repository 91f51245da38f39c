#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

class SimClock;

/// One logger chip plugged into the simulated line. The line handles the ROM layer (read,
/// match, skip, search, overdrive, resume); a chip sees only line resets and the bytes of the
/// function layer sent while it is selected, and answers byte for byte as its data sheet says.
/// Chips run their own activity (clock, logging) lazily: whenever they are touched they first
/// catch up with the line's clock.
class SimChip
{
public:
    /// Catching up with its clock, a chip logs at most this many samples one by one; the older
    /// samples its log cannot keep anyway (a ring already overwritten, alarm tests before the
    /// mission starts) are only counted, so a mission started decades ago is ready at once.
    static constexpr qint64 maxCaughtUpSamples = 1 << 17;

    explicit SimChip(SimClock& clock)
        : m_clock(clock)
    { }
    virtual ~SimChip() = default;
    SimChip(const SimChip&) = delete;
    SimChip& operator=(const SimChip&) = delete;

    /// The 8 ROM bytes, family code first, CRC-8 last.
    virtual QByteArray rom() const = 0;

    /// A reset pulse on the line: ends any function command in progress.
    virtual void reset() = 0;

    /// Exchanges one byte of the function layer while this chip is selected. `fromMaster` is the
    /// byte the master sends (0xFF when it only reads); the result is what the line carries
    /// (the chip pulls bits low, so a chip that drives nothing answers `fromMaster`).
    /// `strongPullup` tells whether the master armed strong pull-up after this byte.
    virtual quint8 exchange(quint8 fromMaster, bool strongPullup) = 0;

    /// Whether the chip takes part in a conditional (alarm) search now.
    virtual bool alarmSearchCondition() { return false; }
    /// Whether the chip understands the overdrive ROM commands.
    virtual bool supportsOverdrive() const { return true; }
    /// Whether the chip understands the Resume ROM command.
    virtual bool supportsResume() const { return false; }

    /// Brings the chip's internal activity (clock, mission) up to the line's clock.
    virtual void catchUp() { }

    /// Fault injection: the CRC sent after memory page `page` is corrupted once (page < 0: never),
    /// and, with `everyNth` > 0, the CRC of every Nth page a chip sends is corrupted.
    void injectCrcError(int page) { m_crcErrorPage = page; }
    void injectCrcErrorEvery(int everyNth) { m_crcErrorEveryNth = everyNth; }

    /// Protocol mistakes the master made that real hardware would punish silently.
    const QStringList& violations() const { return m_recordedViolations; }
    void clearViolations() { m_recordedViolations.clear(); }

protected:
    void recordViolation(const QString& text) { m_recordedViolations << text; }

    /// Chips call this for every page CRC they send; true means: send it corrupted.
    bool takeCrcFault(int page)
    {
        ++m_pagesSent;
        if (page == m_crcErrorPage) {
            m_crcErrorPage = -1;
            return true;
        }
        return m_crcErrorEveryNth > 0 && m_pagesSent % m_crcErrorEveryNth == 0;
    }

    SimClock& m_clock;

private:
    QStringList m_recordedViolations;
    int m_crcErrorPage = -1;
    int m_crcErrorEveryNth = 0;
    qint64 m_pagesSent = 0;
};
