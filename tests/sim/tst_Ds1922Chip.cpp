// Byte-level behaviour of the DS1922/DS1923 emulator, driven through exchange() on a virtual
// clock: the command frames and their CRCs, passwords, access rules and the mission.
#include "core/Crc16.h"
#include "line/OneWireCrc.h"
#include "sim/SimClock.h"
#include "sim/chips/Ds1922Chip.h"

#include <QtTest>

namespace {

// Eight FF bytes, sent wherever a test means no password; with passwords off any eight bytes pass,
// with passwords on this one is refused.
const QByteArray blankPassword(8, char(0xFF));
// Both passwords are exactly eight characters, the width of the fields at 0228h and 0230h, so they
// can be dropped into a register page image unchanged.
const QByteArray readPassword("reader!!");
const QByteArray fullPassword("FullPass");

// Each int is cut to its low byte, so frames can be written as literals such as bytes({0x69, 0x00,
// 0x10}).
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}

// Yields the ascending bytes 00, 01, 02 up to count - 1, the data of the scratchpad test vectors.
QByteArray counting(int count)
{
    QByteArray result;
    for (int i = 0; i < count; ++i)
        result.append(char(i));
    return result;
}

// True when the inverted CRC at the end of `frame` checks out over the whole frame.
bool crcMatches(const QByteArray& frame)
{
    // A running CRC-16 from seed 0 over data followed by its complemented CRC, as the chip sends
    // it, always ends at the residue B001h, so no separate compare of the CRC bytes is needed.
    return crc16(frame, 0) == 0xB001;
}

// Plays the master on a bare wire to one chip. Every transaction calls reset() and then sends the
// function command at once, with no ROM command, and reads by sending FF. It keeps no state
// besides the chip reference.
class Line
{
public:
    explicit Line(Ds1922Chip& chip)
        : chip(chip)
    { }

    // One transaction: reset, send `command`, then read `readCount` bytes.
    QByteArray transact(const QByteArray& command, int readCount = 0)
    {
        // Resetting first drops whatever command the previous transaction left open, so each call
        // starts fresh.
        chip.reset();
        for (char c : command)
            chip.exchange(quint8(c), false);
        QByteArray answer;
        // Each read slot sends FF; a silent chip leaves it FF.
        for (int i = 0; i < readCount; ++i)
            answer.append(char(chip.exchange(0xFF, false)));
        return answer;
    }

    // Issues Read Memory (69h) and gathers `length` bytes page by page, checking each page's CRC.
    // The chip answers up to the 32-byte page end and then two CRC bytes. The first CRC also
    // covers the command and both address bytes, but not the password; later CRCs cover only their
    // page. Any bad CRC returns an empty array, which the tests use to spot a refused or silenced
    // read.
    QByteArray readMemory(int address, int length, const QByteArray& password = blankPassword)
    {
        QByteArray command = bytes({0x69, address & 0xFF, address >> 8}) + password;
        chip.reset();
        for (char c : command)
            chip.exchange(quint8(c), false);
        QByteArray data;
        while (data.size() < length) {
            // Bytes left up to the next 32-byte boundary: 0210h gives 16, and every later page
            // start gives 32. A 48-byte read from 0210h therefore takes 16 bytes, then 32.
            const int pageBytes = 32 - ((address + data.size()) & 0x1F);
            // Only the first frame is prefixed with the command and address, matching what the
            // chip folded into its first CRC.
            QByteArray frame = data.isEmpty() ? bytes({0x69, address & 0xFF, address >> 8}) : QByteArray();
            QByteArray page;
            for (int i = 0; i < pageBytes + 2; ++i)
                page.append(char(chip.exchange(0xFF, false)));
            if (!crcMatches(frame + page))
                return QByteArray();
            data += page.left(pageBytes);
        }
        // The last page can run past the request, so the tail is cut off.
        return data.left(length);
    }

    // Writes a block that ends on a page end and copies it; true when the chip answers with
    // the AA loop.
    bool writeMemory(int address, const QByteArray& data, const QByteArray& password = blankPassword)
    {
        // Write Scratchpad (0Fh) with the target address. The data must run to the page end,
        // because the copy is refused unless the ending offset is 1Fh.
        transact(bytes({0x0F, address & 0xFF, address >> 8}) + data);
        // Read Scratchpad (AAh) starts with the target address and the ending offset/status byte;
        // only those three bytes are kept.
        const QByteArray scratch = transact(bytes({0xAA}), 3);
        // Copy Scratchpad (99h) must echo those three bytes and then carry the password; any
        // answer but AA AA counts as a refusal.
        const QByteArray answer = transact(bytes({0x99}) + scratch + password, 2);
        return answer == bytes({0xAA, 0xAA});
    }

    // Sends the command, the eight password bytes and one FF, and reads nothing back. Success is
    // judged only by the chip's violation list being empty, so callers must clear violations after
    // an expected refusal, or every later call also reports false.
    bool passwordCommand(int command, const QByteArray& password = blankPassword)
    {
        transact(bytes({command}) + password + bytes({0xFF}));
        return chip.violations().isEmpty();
    }

    // Held by reference: Line neither owns nor copies the chip, which must outlive it.
    Ds1922Chip& chip;
};

// A register page 1 image for a mission: clock, rate, thresholds, controls, delay.
QByteArray missionRegisters(quint16 rate, bool seconds, quint8 missionControl, quint32 delayMinutes, quint8 tLow = 0,
                            quint8 tHigh = 255, quint8 tEnable = 0)
{
    // Bytes not set below stay FF. Example: missionRegisters(10, true, 0x11, 2) gives rate bytes
    // 0A 00, 0212h = 03h and delay bytes 02 00 00.
    QByteArray page(32, char(0xFF));
    // BCD seconds, minutes, hours, date, month, year, matching m_start so the chip clock and the
    // line clock agree.
    page.replace(0, 6, bytes({0x00, 0x00, 0x12, 0x01, 0x03, 0x24})); // 2024-03-01 12:00:00
    // Sample rate, low byte first; the seconds flag below decides whether it counts seconds or
    // minutes.
    page[6] = char(rate & 0xFF);
    page[7] = char(rate >> 8);
    // Temperature low and high thresholds in 8-bit steps of (T + 41) × 2, so 132 is 25 °C.
    page[8] = char(tLow);
    page[9] = char(tHigh);
    // Temperature alarm enables. 0211h is cleared here; alarmFlagsAndClearMemory sets it to 03h
    // for its humidity alarms.
    page[0x10] = char(tEnable);
    page[0x11] = 0;
    // Bit 0 is set on every image so the clock runs, and the clock tests clear it to stop the
    // oscillator; bit 1 makes the rate count seconds.
    page[0x12] = char(0x01 | (seconds ? 0x02 : 0));
    page[0x13] = char(missionControl);
    // Start delay in minutes as a 24-bit little-endian count; any bits above 24 are dropped.
    page[0x16] = char(delayMinutes & 0xFF);
    page[0x17] = char((delayMinutes >> 8) & 0xFF);
    page[0x18] = char(delayMinutes >> 16);
    return page;
}

// Moves the line's clock; the chip catches up as the line would make it on its next touch.
void advance(SimClock& clock, Ds1922Chip& chip, qint64 ms)
{
    // Advancing the clock alone changes nothing in the chip; catchUp() is what applies the elapsed
    // time to its clock, delay and samples.
    clock.advanceMs(ms);
    chip.catchUp();
}

quint32 counter24(Ds1922Chip& chip, int address)
{
    // Three peeked bytes, low first, form the 24-bit counters: the mission sample count at 0220h
    // and the device sample count at 0223h.
    return chip.peek(address) | (chip.peek(address + 1) << 8) | (chip.peek(address + 2) << 16);
}

} // namespace

class TestDs1922Chip : public QObject
{
    Q_OBJECT

private:
    // The same instant as the clock bytes of missionRegisters, so a written register page and the
    // line start agree.
    const QDateTime m_start{QDate(2024, 3, 1), QTime(12, 0), Qt::UTC};
    // Fixed ROM handed to every chip built in this class; its first byte is the family code 41h.
    const QByteArray m_rom = bytes({0x41, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x00});

private slots:
    void readMemoryFramesAndCrcs()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1922L);
        Line line(chip);

        // Data log page of an erased chip: the data-sheet test vector 69 00 10 + 32 x FF.
        QCOMPARE(line.transact(bytes({0x69, 0x00, 0x10}) + blankPassword, 34).right(2), bytes({0x9A, 0x92}));

        // Reading from the middle of a page: data to its end, then whole pages, fresh CRCs.
        const QByteArray registers = line.readMemory(0x210, 48);
        QCOMPARE(registers.size(), 48);
        // Offset 16h of a read starting at 0210h is 0226h, the model byte, which holds the
        // Ds1922Chip model value.
        QCOMPARE(quint8(registers.at(0x16)), quint8(Ds1922Chip::DS1922L)); // 0x226
        QCOMPARE(registers.mid(0x18, 16), QByteArray(16, char(0))); // passwords read 00h

        // After the last page the chip sends nothing more.
        chip.reset();
        // Reads from 2FE0h, the last page: 32 data bytes and 2 CRC bytes. After them the chip
        // stops driving, and the line returns whatever the master sends.
        for (char c : bytes({0x69, 0xE0, 0x2F}) + blankPassword)
            chip.exchange(quint8(c), false);
        for (int i = 0; i < 34; ++i)
            chip.exchange(0xFF, false);
        QCOMPARE(chip.exchange(0x5A, false), quint8(0x5A));

        // A start address beyond the memory gets no answer at all.
        QCOMPARE(line.transact(bytes({0x69, 0x00, 0x30}) + blankPassword, 4), QByteArray(4, char(0xFF)));

        // A whole 3000h-byte read, checked page by page, must equal the chip's own view of
        // readable memory.
        QCOMPARE(line.readMemory(0, 0x3000), chip.readableMemory());
    }

    void crcFaultInjection()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1922L);
        Line line(chip);
        // The injected fault spoils one read only: the first read of page 0200h fails its CRC and
        // the repeat passes.
        chip.injectCrcError(0x10);
        QVERIFY(line.readMemory(0x200, 32).isEmpty());
        QCOMPARE(line.readMemory(0x200, 32).size(), 32);
    }

    void scratchpadFrames()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1922L);
        Line line(chip);

        // Data-sheet vectors: write 00..1F at 0200h, then read the scratchpad back.
        QCOMPARE(line.transact(bytes({0x0F, 0x00, 0x02}) + counting(32), 3), bytes({0xE7, 0xFD, 0xFF}));
        // Read Scratchpad returns target address 0200h, ending offset 1Fh, the 32 bytes, two CRC
        // bytes, then FF.
        QCOMPARE(line.transact(bytes({0xAA}), 38),
                 bytes({0x00, 0x02, 0x1F}) + counting(32) + bytes({0xA3, 0x6F, 0xFF}));

        // A write starting mid-page reports its start offset and the ending offset.
        line.transact(bytes({0x0F, 0x1C, 0x01}) + bytes({1, 2, 3, 4}));
        QCOMPARE(line.transact(bytes({0xAA}), 3), bytes({0x1C, 0x01, 0x1F}));
    }

    void copyScratchpadRules_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("passwordsOn");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("copied");

        // Each row writes `length` bytes of 5Ah at `address` through writeMemory and says whether
        // the copy is accepted. From offset 1Ch, 4 bytes reach the page end, but 10 bytes from
        // 0080h end at offset 09h and are refused. 0240h is writable; 1000h and 0280h are not.
        QTest::newRow("general memory, whole page") << 0x0080 << 32 << false << blankPassword << true;
        QTest::newRow("page tail from offset 1C") << 0x009C << 4 << false << blankPassword << true;
        QTest::newRow("ending offset short of 1Fh") << 0x0080 << 10 << false << blankPassword << false;
        QTest::newRow("passwords off, any password") << 0x0080 << 32 << false << QByteArray("whatever") << true;
        QTest::newRow("passwords on, full password") << 0x0080 << 32 << true << fullPassword << true;
        QTest::newRow("passwords on, read password") << 0x0080 << 32 << true << readPassword << false;
        QTest::newRow("passwords on, blank password") << 0x0080 << 32 << true << blankPassword << false;
        QTest::newRow("calibration page") << 0x0240 << 32 << false << blankPassword << true;
        QTest::newRow("data log is read-only") << 0x1000 << 32 << false << blankPassword << false;
        QTest::newRow("reserved area") << 0x0280 << 32 << false << blankPassword << false;
    }

    void copyScratchpadRules()
    {
        QFETCH(int, address);
        QFETCH(int, length);
        QFETCH(bool, passwordsOn);
        QFETCH(QByteArray, password);
        QFETCH(bool, copied);

        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1922L);
        // passwordsOn decides whether passwords are checked at all; with it off, even a wrong
        // password copies.
        chip.setPasswords(readPassword, fullPassword, passwordsOn);
        Line line(chip);
        // Snapshot to prove that a refused copy changes no byte anywhere.
        const QByteArray before = chip.readableMemory();
        const QByteArray data = QByteArray(length, char(0x5A));

        QCOMPARE(line.writeMemory(address, data, password), copied);
        QCOMPARE(chip.readableMemory().mid(address, length) == data, copied);
        // In each row, a refused copy logs a violation and an accepted one logs none.
        QCOMPARE(chip.violations().isEmpty(), copied);
        if (!copied)
            QCOMPARE(chip.readableMemory(), before);
    }

    void registerWritesKeepReadOnlyBytes()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1923);
        Line line(chip);
        const QByteArray before = chip.readableMemory();

        // Page 2: password control and both passwords; everything else there is read-only.
        QByteArray page2(32, char(0x77));
        // Setting 0227h to AAh switches passwords on, as the refused blank read below shows.
        page2[7] = char(0xAA);
        page2.replace(8, 8, readPassword);
        page2.replace(16, 8, fullPassword);
        QVERIFY(line.writeMemory(0x220, page2));
        const QByteArray after = chip.readableMemory();
        // 0220h..0226h, the sample counters and model byte, keep their old values despite the 77h
        // in the image.
        QCOMPARE(after.mid(0x220, 7), before.mid(0x220, 7)); // counters and configuration
        QCOMPARE(quint8(after.at(0x227)), quint8(0xAA));
        QCOMPARE(after.mid(0x228, 24), QByteArray(24, char(0))); // passwords and unused read 00h

        // Passwords now in force: a blank password is refused, the read password reads.
        QVERIFY(line.readMemory(0x200, 32).isEmpty());
        QVERIFY(!chip.violations().isEmpty());
        // Both the read password and the full password are accepted for reading.
        QCOMPARE(line.readMemory(0x200, 32, readPassword).size(), 32);
        QCOMPARE(line.readMemory(0x200, 32, fullPassword).size(), 32);
        chip.clearViolations();

        // Mission control keeps bits 7 and 6 set; the 14-bit sample rate drops bits 7 and 6.
        QByteArray page1 = missionRegisters(0xFFFF, false, 0x00, 0);
        QVERIFY(line.writeMemory(0x200, page1, fullPassword));
        QCOMPARE(chip.peek(0x207), quint8(0x3F));
        QCOMPARE(chip.peek(0x213), quint8(0xC0));
        QCOMPARE(chip.peek(0x215), quint8(before.at(0x215)));
        // The BCD clock written in the page reads back through chipTime() as local time,
        // 2024-03-01 12:00.
        QCOMPARE(chip.chipTime(), QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::LocalTime));
    }

    void wrongPasswordSilencesUntilReset()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1922L);
        chip.setPasswords(readPassword, fullPassword, true);
        Line line(chip);
        // A wrong password leaves the chip silent for the rest of the transaction: all 40 read
        // slots return FF.
        QCOMPARE(line.transact(bytes({0x69, 0x00, 0x02}) + QByteArray("wrong!!!"), 40), QByteArray(40, char(0xFF)));
        // Clear Memory (96h) with the read password is refused.
        QVERIFY(!line.passwordCommand(0x96, readPassword)); // clear needs the full password
        // Status bit 3, which Clear Memory sets (C8h in alarmFlagsAndClearMemory) and mission
        // start requires, is still set as on the fresh chip.
        QCOMPARE(chip.peek(0x215) & 0x08, 0x08);
        // readMemory() resets first, so after the silencing, a new read with the read password
        // gets both pages.
        QCOMPARE(line.readMemory(0x200, 64, readPassword).size(), 64);
    }

    void realTimeClockRunsAndStops()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1922L);
        Line line(chip);
        chip.setChipTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58), Qt::LocalTime));
        // 23:59:58 plus 3.5 s is 00:00:01.5 on 2025-01-01; the clock shows whole seconds, giving
        // 01 00 00 01 01 25.
        advance(clock, chip, 3500);
        QCOMPARE(line.readMemory(0x200, 6), bytes({0x01, 0x00, 0x00, 0x01, 0x01, 0x25}));

        // Stopping the oscillator freezes the clock; 12-hour mode is kept when it ticks.
        QByteArray page = missionRegisters(1, false, 0x01, 0);
        // Bit 6 selects 12-hour mode, bit 5 PM, and 11h is hour 11 in BCD.
        page[2] = char(0x40 | 0x20 | 0x11); // 11 PM
        // Clearing 0212h stops the oscillator for the hour that follows.
        page[0x12] = 0x00;
        QVERIFY(line.writeMemory(0x200, page));
        advance(clock, chip, 3600 * 1000);
        QCOMPARE(chip.chipTime(), QDateTime(QDate(2024, 3, 1), QTime(23, 0), Qt::LocalTime));
        page[0x12] = 0x01;
        // Only 0210h..021Fh is rewritten to restart the oscillator, so the frozen 23:00 clock
        // bytes are not overwritten.
        QVERIFY(line.writeMemory(0x210, page.mid(0x10)));
        advance(clock, chip, 3600 * 1000);
        // One hour after 11 PM, hours byte 52h keeps 12-hour mode (40h), has PM clear and holds 12
        // in BCD.
        QCOMPARE(line.readMemory(0x200, 3), bytes({0x00, 0x00, 0x52})); // 12 AM, next day
    }

    void missionWithDelayAndRollover()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1922L);
        // Temperature steps half a degree every 10 s from -41 °C, so the 8-bit reading (T + 41) ×
        // 2 equals (elapsed seconds / 10) mod 200; at 120 s it is 12.
        chip.setTemperatureSensor(
            [&](qint64 ms) { return -41.0 + double((ms - m_start.toMSecsSinceEpoch()) / 10000 % 200) / 2; });
        Line line(chip);
        // 8-bit temperature, rollover, every 10 s, after 2 minutes.
        QVERIFY(line.writeMemory(0x200, missionRegisters(10, true, 0x11, 2)));
        // Clear Memory, then Start Mission (CCh); the start is refused unless memory was cleared
        // first.
        QVERIFY(line.passwordCommand(0x96));
        QVERIFY(line.passwordCommand(0xCC));
        // Status bit 1 marks the mission as running, here already while the delay counts down.
        QCOMPARE(chip.peek(0x215), quint8(0xC2));

        advance(clock, chip, 60 * 1000);
        // The delay counter at 0216h has gone from 2 to 1, and no sample is taken yet.
        QCOMPARE(line.readMemory(0x216, 3), bytes({1, 0, 0}));
        QCOMPARE(counter24(chip, 0x220), 0u);
        advance(clock, chip, 60 * 1000);
        const QByteArray regs = line.readMemory(0x200, 64);
        // At 2 minutes the delay reaches 0, the first sample is logged, and 0219h holds the start
        // time in BCD.
        QCOMPARE(regs.mid(0x16, 3), bytes({0, 0, 0}));
        QCOMPARE(regs.mid(0x19, 6), bytes({0x00, 0x02, 0x12, 0x01, 0x03, 0x24})); // 12:02:00
        QCOMPARE(counter24(chip, 0x220), 1u);
        QCOMPARE(chip.peek(0x1000), quint8(12)); // 120 s / 10 s

        // Past the end of the 8192 entries the log wraps and the counter goes on.
        advance(clock, chip, qint64(8192 + 5) * 10000);
        QCOMPARE(counter24(chip, 0x220), 8192u + 6);
        for (int n : {8192, 8197})
            QCOMPARE(chip.peek(0x1000 + n % 8192), quint8((12 + n) % 200));
        // With rollover the mission keeps running after the log is full.
        QCOMPARE(chip.peek(0x215) & 0x02, 0x02);

        // Registers are read-only during the mission; stop ends it with its data intact.
        QVERIFY(!line.writeMemory(0x200, missionRegisters(1, false, 0x01, 0)));
        chip.clearViolations();
        QVERIFY(line.passwordCommand(0x33));
        QCOMPARE(chip.peek(0x215), quint8(0xC0));
        // A second stop, with no mission running, is refused.
        QVERIFY(!line.passwordCommand(0x33));
    }

    void oneShotLogEndsTheMission()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1922L);
        Line line(chip);
        // Control 05h logs 16-bit temperature without rollover, at one sample per second.
        QVERIFY(line.writeMemory(0x200, missionRegisters(1, true, 0x05, 0))); // 16-bit, no rollover
        QVERIFY(line.passwordCommand(0x96));
        QVERIFY(line.passwordCommand(0xCC));
        // 5000 s would give 5001 samples, but 16-bit entries fill 1000h..2FFFh at 4096; logging
        // stops there and status bit 1 drops.
        advance(clock, chip, 5000 * 1000);
        QCOMPARE(counter24(chip, 0x220), 4096u);
        QCOMPARE(chip.peek(0x215) & 0x02, 0);
        // 20 °C in 16-bit: (20 + 41) × 16 = 976 steps, stored MSB first as 976 << 5.
        QCOMPARE(line.readMemory(0x2FFE, 2), bytes({0x7A, 0x00}));
    }

    void twoChannelLayouts_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("humidityBase");
        QTest::addColumn<int>("capacity");
        // Control bit 0 logs temperature and bit 1 humidity; bit 2 widens temperature and bit 3
        // humidity to 16 bits. With 8-bit temperature and 16-bit humidity, 2560 temperature
        // entries take 1000h..19FFh and 2560 humidity entries of 2 bytes run from 1A00h to 2DFFh.
        QTest::newRow("8 + 8") << 0x03 << 0x2000 << 4096;
        QTest::newRow("16 + 16") << 0x0F << 0x2000 << 2048;
        QTest::newRow("temperature 8, humidity 16") << 0x0B << 0x1A00 << 2560;
        QTest::newRow("temperature 16, humidity 8") << 0x07 << 0x2400 << 2560;
    }

    void twoChannelLayouts()
    {
        QFETCH(int, control);
        QFETCH(int, humidityBase);
        QFETCH(int, capacity);
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1923);
        chip.setHumiditySensor([](qint64) { return 100.0; });
        Line line(chip);
        // Bit 4 (rollover) is added so the log wraps instead of stopping.
        QVERIFY(line.writeMemory(0x200, missionRegisters(1, true, quint8(control | 0x10), 0)));
        QVERIFY(line.passwordCommand(0x96));
        QVERIFY(line.passwordCommand(0xCC));
        // The first sample is at the start, so capacity + 1 seconds give capacity + 2 samples.
        advance(clock, chip, qint64(capacity + 1) * 1000); // capacity + 2 samples: wrapped once

        // 100 %RH: 4.028 V → 8-bit 205 (CDh), 16-bit 3287 (CD7h) stored as CD70h.
        const bool wide = control & 0x08;
        const QByteArray entry = wide ? bytes({0xCD, 0x70}) : bytes({0xCD});
        const QByteArray log = chip.readableMemory();
        QCOMPARE(log.mid(humidityBase, entry.size()), entry);
        // The last humidity slot, at capacity - 1, holds the same constant reading.
        QCOMPARE(log.mid(humidityBase + (capacity - 1) * entry.size(), entry.size()), entry);
        const int areaEnd = humidityBase + capacity * entry.size();
        // Only the mixed layouts end before 3000h, at 2E00h; the byte there stays erased, so
        // humidity did not spill past its area.
        if (areaEnd < 0x3000)
            QCOMPARE(quint8(log.at(areaEnd)), quint8(0xFF));
        QCOMPARE(quint8(log.at(humidityBase - 1)) != 0xFF, true); // last temperature entry
    }

    void startOnTemperatureAlarm()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1922L);
        const qint64 warmFrom = m_start.toMSecsSinceEpoch() + 5 * 60000;
        // Reads 10 °C until 12:05, then 30 °C.
        chip.setTemperatureSensor([&](qint64 ms) { return ms >= warmFrom ? 30.0 : 10.0; });
        Line line(chip);
        // High threshold 25 °C = (25 + 41) × 2; SUTA, log temperature, one minute delay.
        QVERIFY(line.writeMemory(0x200, missionRegisters(1, false, 0x21, 1, 0, 132, 0x02)));
        QVERIFY(line.passwordCommand(0x96));
        QVERIFY(line.passwordCommand(0xCC));
        // D2h: status bit 4 marks the wait for the temperature alarm, on top of the running C2h.
        QCOMPARE(chip.peek(0x215), quint8(0xD2));
        QVERIFY(!chip.alarmSearchCondition());

        // Four minutes in, still at 10 °C, the chip is still waiting and nothing is logged.
        advance(clock, chip, 4 * 60000);
        QCOMPARE(chip.peek(0x215), quint8(0xD2));
        QCOMPARE(counter24(chip, 0x220), 0u);

        // The alarm at 12:05 ends the wait; the mission proper starts one period later.
        advance(clock, chip, 60000);
        QCOMPARE(chip.peek(0x215), quint8(0xC2));
        // Low nibble 02h of alarm register 0214h is the temperature high alarm that ended the
        // wait.
        QCOMPARE(chip.peek(0x214) & 0x0F, 0x02);
        QVERIFY(chip.alarmSearchCondition());
        QCOMPARE(counter24(chip, 0x220), 0u);
        advance(clock, chip, 60000);
        QCOMPARE(counter24(chip, 0x220), 1u);
        // The first sample, at 12:06:00, reads 30 °C: (30 + 41) × 2 = 142.
        QCOMPARE(line.readMemory(0x219, 6), bytes({0x00, 0x06, 0x12, 0x01, 0x03, 0x24}));
        QCOMPARE(chip.peek(0x1000), quint8(142));
    }

    void alarmFlagsAndClearMemory()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1923);
        chip.setTemperatureSensor([](qint64) { return -30.0; });
        chip.setHumiditySensor([](qint64) { return 95.0; });
        Line line(chip);
        // Temperature thresholds 30 and 200 are -26 °C and 59 °C, so -30 °C raises the low alarm.
        // 0210h = 03h enables both temperature alarms, and 0211h = 03h both humidity alarms.
        QByteArray page = missionRegisters(1, false, 0x03, 0, 30, 200, 0x03);
        page[0x0A] = 60; // humidity low
        page[0x0B] = char(140); // humidity high
        page[0x11] = 0x03;
        QVERIFY(line.writeMemory(0x200, page));
        QVERIFY(line.passwordCommand(0x96));
        QVERIFY(line.passwordCommand(0xCC));
        // One second gives the first sample, which sets the alarm flags.
        advance(clock, chip, 1000);
        // 70h is what 0214h holds after Clear Memory, so only the low bits are flags raised here.
        QCOMPARE(chip.peek(0x214), quint8(0x70 | 0x01 | 0x08)); // temperature low, humidity high
        QVERIFY(!line.passwordCommand(0x96)); // refused during a mission
        chip.clearViolations();
        // Stop first; after that, Clear Memory is accepted.
        QVERIFY(line.passwordCommand(0x33));
        QVERIFY(line.passwordCommand(0x96));
        QCOMPARE(chip.peek(0x214), quint8(0x70));
        // Clear Memory resets the alarm flags to 70h and sets status bit 3 (C8h). It also zeroes
        // the sample counter and the mission timestamp.
        QCOMPARE(chip.peek(0x215), quint8(0xC8));
        QCOMPARE(counter24(chip, 0x220), 0u);
        QCOMPARE(line.readMemory(0x219, 6), QByteArray(6, char(0)));
    }

    void startMissionPreconditions()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1922L);
        chip.setPasswords(readPassword, fullPassword, true);
        Line line(chip);
        // Passwords are on, so every register write carries the full password.
        QVERIFY(line.writeMemory(0x200, missionRegisters(10, false, 0x00, 0), fullPassword));
        QVERIFY(!line.passwordCommand(0xCC, fullPassword)); // no channel enabled
        chip.clearViolations();
        // Asking for humidity (02h) on a DS1922 leaves mission control at C0h.
        QVERIFY(line.writeMemory(0x200, missionRegisters(10, false, 0x02, 0), fullPassword));
        QCOMPARE(chip.peek(0x213), quint8(0xC0)); // no humidity logging on a DS1922
        QVERIFY(line.writeMemory(0x200, missionRegisters(10, false, 0x01, 0), fullPassword));
        // Start needs the full password; the read password is refused.
        QVERIFY(!line.passwordCommand(0xCC, readPassword));
        chip.clearViolations();
        QVERIFY(line.passwordCommand(0xCC, fullPassword));
        // Stop succeeds, but the start after it is refused because no Clear Memory came between
        // them.
        QVERIFY(line.passwordCommand(0x33, fullPassword));
        QVERIFY(!line.passwordCommand(0xCC, fullPassword)); // memory not cleared
    }

    void forcedConversion()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1923);
        chip.setTemperatureSensor([](qint64) { return 21.5; });
        chip.setHumiditySensor([](qint64) { return 100.0; });
        Line line(chip);
        // Device sample counter at 0223h, read before the conversion.
        const quint32 samples = counter24(chip, 0x223);
        // Forced Conversion (55h) followed by one FF; the results land in 020Ch..020Fh.
        line.transact(bytes({0x55, 0xFF}));
        // (21.5 + 41) × 16 = 1000 → 1000 << 5 = 7D00h, low byte first.
        QCOMPARE(line.readMemory(0x20C, 4), bytes({0x00, 0x7D, 0x70, 0xCD}));
        // The conversion adds one to the device sample counter.
        QCOMPARE(counter24(chip, 0x223), samples + 1);

        QByteArray page = missionRegisters(1, false, 0x01, 0);
        // With the oscillator stopped (0212h = 00h), a forced conversion hangs the chip.
        page[0x12] = 0x00;
        QVERIFY(line.writeMemory(0x200, page));
        line.transact(bytes({0x55, 0xFF}));
        QVERIFY(chip.isHung());
        // Even after the reset in transact(), a hung chip answers nothing.
        QCOMPARE(line.transact(bytes({0xAA}), 3), QByteArray(3, char(0xFF)));
    }

    void calibrationBlock()
    {
        SimClock clock(m_start);
        Ds1922Chip chip(clock, m_rom, Ds1922Chip::DS1923);
        // Four 16-bit words are stored high byte first from 0240h.
        chip.setCalibration({0x3DC0, 0x3DE0, 0x8340, 0x8300});
        const QByteArray page = chip.readableMemory().mid(0x240, 32);
        QCOMPARE(page.left(8), bytes({0x3D, 0xC0, 0x3D, 0xE0, 0x83, 0x40, 0x83, 0x00}));
        // 0260h..027Fh repeats the calibration page.
        QCOMPARE(chip.readableMemory().mid(0x260, 32), page);
        // The CRC-8 at 025Fh makes the CRC of the whole page zero.
        QCOMPARE(OneWireCrc::crc8(page), quint8(0));

        // A DS1922E carries no calibration, so 0240h..027Fh read FF.
        Ds1922Chip plain(clock, m_rom, Ds1922Chip::DS1922E);
        QCOMPARE(plain.readableMemory().mid(0x240, 64), QByteArray(64, char(0xFF)));
    }
};

QTEST_GUILESS_MAIN(TestDs1922Chip)
#include "tst_Ds1922Chip.moc"
