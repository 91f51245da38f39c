/*
 * Exercises the DS1921 emulator the way a bus master would: each function command starts with a
 * reset, sends its bytes one by one and reads answers by sending FFh. A SimClock drives time, so
 * advancing it runs the chip's real-time clock, conversions, mission delays and sampling. Host
 * writes go through write scratchpad, read scratchpad and a copy with the read-back authorization,
 * while pokeMemory presets memory directly to set up a state. Results are checked through memory()
 * snapshots, violations() and loggedSamples(). The last tests build the same chip from SimScenario
 * JSON and from the built-in line.
 */
#include "core/Crc16.h"
#include "sim/SimClock.h"
#include "sim/SimRom.h"
#include "sim/SimScenario.h"
#include "sim/chips/Ds1921Chip.h"

#include <QtTest>

// The DS1921 emulator driven byte by byte, as a master on the line would drive it.

namespace {

// The start is Monday 11 March 2024, 12:00:30. The timer alarm and mission tests count minute
// boundaries from this half minute.
const QDateTime start(QDate(2024, 3, 11), QTime(12, 0, 30));

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// CRC-16 from seed 0, inverted and sent low byte first, as the chip transmits it.
QByteArray invertedCrc(const QByteArray& bytes)
{
    const quint16 crc = quint16(~crc16(bytes, 0));
    return QByteArray{1, char(crc & 0xFF)} + QByteArray{1, char(crc >> 8)};
}

// One function command after a reset: sends `bytes`, then reads `readCount` bytes.
QByteArray command(Ds1921Chip& chip, const QByteArray& bytes, int readCount = 0)
{
    // A reset before each command ends any previous one, so every call here is a separate command.
    chip.reset();
    for (char c : bytes)
        chip.exchange(quint8(c), false);
    QByteArray answer;
    for (int i = 0; i < readCount; ++i)
        answer.append(char(chip.exchange(0xFF, false)));
    return answer;
}

// Target addresses go out low byte first; 0x020E is sent as 0E 02.
QByteArray address(int a)
{
    return QByteArray{1, char(a & 0xFF)} + QByteArray{1, char(a >> 8)};
}

// Write scratchpad, read back its authorization code, copy; the answer after the copy.
quint8 hostWrite(Ds1921Chip& chip, int target, const QByteArray& data)
{
    // The three-byte answer of read scratchpad is sent back unchanged as the copy authorization.
    // The returned byte is AAh after a successful copy and FFh after a refused one, as the tests
    // below check.
    command(chip, hex("0F") + address(target) + data);
    const QByteArray authorization = command(chip, hex("AA"), 3);
    return quint8(command(chip, hex("55") + authorization, 1).at(0));
}

quint8 reg(Ds1921Chip& chip, int a)
{
    return quint8(chip.memory().at(a));
}

int counter(Ds1921Chip& chip, int a)
{
    const QByteArray m = chip.memory();
    // Three bytes, little endian, as used for the sample counter at 021Ah and the device counter
    // at 021Dh.
    return quint8(m.at(a)) | (quint8(m.at(a + 1)) << 8) | (quint8(m.at(a + 2)) << 16);
}

void startMission(Ds1921Chip& chip, int rate, int delay, bool rollover, int low = 0, int high = 255)
{
    // Bit 40h of 020Eh arms the memory clear, and the very next command, 3C, performs it. The
    // order matters: the clear must follow this write directly, and the sample rate is written
    // last to start the mission once everything else is set.
    QCOMPARE(hostWrite(chip, 0x20E, hex("40")), quint8(0xAA));
    command(chip, hex("3C"));
    hostWrite(chip, 0x20B, QByteArray{1, char(low)} + QByteArray{1, char(high)});
    // This control write also drops EMCLR and keeps 80h clear, so the oscillator runs; bit 08h
    // selects rollover.
    hostWrite(chip, 0x20E, QByteArray(1, char(rollover ? 0x08 : 0x00)));
    // The delay in minutes, as three bytes with the top one always 0 here.
    hostWrite(chip, 0x212, address(delay) + hex("00"));
    hostWrite(chip, 0x20D, QByteArray(1, char(rate)));
}

} // namespace

class TestDs1921Chip : public QObject
{
    Q_OBJECT

private slots:
    void variantFollowsTheRangeCodeOfTheSerial();
    void temperatureEncodings_data();
    void temperatureEncodings();
    void scratchpadAnswersWithTheDocumentedCrcs();
    void copyNeedsTheExactAuthorizationAndAWritableTarget();
    void readMemoryWithCrcContinuesPageByPage();
    void readMemoryWithoutCrcStopsAtTheLogEnd();
    void injectedCrcFaultCorruptsOnePageOnce();
    void clearMemoryNeedsEmclrFromThePreviousCommand();
    void convertTemperatureTakesItsTime();
    void clockRunsAndKeepsTwelveHourMode();
    void missionWaitsForDelayAndMinuteBoundary();
    void missionNeedsClearedMemoryAndRunningOscillator();
    void logRolloverDecidesWhereSample2049Goes_data();
    void logRolloverDecidesWhereSample2049Goes();
    void histogramCounterSaturates();
    void alarmRecordsCountDurationsAndSplitAt255();
    void registerWritesEndTheMission_data();
    void registerWritesEndTheMission();
    void timerAlarmFollowsItsMasks_data();
    void timerAlarmFollowsItsMasks();
    void scenarioEntryReplaysItsMission();
    void scenarioEntryErrors_data();
    void scenarioEntryErrors();
    void builtInLineHoldsRunningDs1921Missions();
};

void TestDs1921Chip::variantFollowsTheRangeCodeOfTheSerial()
{
    SimClock clock(start);
    // The engraved example: ROM 21 2B C5 FB 00 20 3B D6 is a DS1921Z.
    Ds1921Chip z(clock, hex("212BC5FB00203BD6"));
    QCOMPARE(z.rom(), hex("212BC5FB00203BD6"));
    QCOMPARE(z.variant(), Ds1921Chip::Variant::Z);
    // romFor encodes the variant's range code in the serial, and the chip reads its variant back
    // from it.
    QCOMPARE(Ds1921Chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::H, 0x123)).variant(), Ds1921Chip::Variant::H);
    QCOMPARE(Ds1921Chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 0x123)).variant(), Ds1921Chip::Variant::G);
    // An older DS1921L range code is read as a G part.
    QCOMPARE(Ds1921Chip(clock, SimRom::make(0x21, 0x34C000000123ULL)).variant(), Ds1921Chip::Variant::G);
}

void TestDs1921Chip::temperatureEncodings_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<int>("code");
    const int g = int(Ds1921Chip::Variant::G), h = int(Ds1921Chip::Variant::H), z = int(Ds1921Chip::Variant::Z);
    // G codes fit (°C + 40) × 2, so 25 °C gives 130. Readings outside the range are clamped to 0
    // and FAh.
    QTest::newRow("G 25") << g << 25.0 << 130;
    QTest::newRow("G lowest") << g << -40.0 << 0;
    QTest::newRow("G below range") << g << -60.0 << 0;
    QTest::newRow("G above range") << g << 100.0 << 0xFA;
    // H codes fit (°C − 14.5) × 8, giving 4 at 15 °C and clamping to FFh above the range.
    QTest::newRow("H 15") << h << 15.0 << 4;
    QTest::newRow("H above range") << h << 60.0 << 0xFF;
    // Z codes fit (°C + 5.5) × 8: -5 °C gives 4 and 26 °C gives 252.
    QTest::newRow("Z -5") << z << -5.0 << 4;
    QTest::newRow("Z 26") << z << 26.0 << 252;
}

void TestDs1921Chip::temperatureEncodings()
{
    QFETCH(int, variant);
    QFETCH(double, celsius);
    QFETCH(int, code);
    QCOMPARE(Ds1921Chip::temperatureCode(Ds1921Chip::Variant(variant), celsius), code);
}

void TestDs1921Chip::scratchpadAnswersWithTheDocumentedCrcs()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    QByteArray data;
    for (int i = 0; i < 32; ++i)
        data.append(char(i));
    // Filling the scratchpad to offset 1Fh makes the chip send the CRC, then FFh.
    QCOMPARE(command(chip, hex("0F0002") + data, 3), hex("E7FDFF"));
    // Read scratchpad returns target 00 02, ending offset 1Fh, the data, a CRC and then FFh.
    QCOMPARE(command(chip, hex("AA"), 3 + 32 + 3), hex("00021F") + data + hex("A36FFF"));
    // A partial write: the read still runs from the start offset to the end.
    command(chip, hex("0F1C00") + hex("AABB"));
    QCOMPARE(command(chip, hex("AA"), 3 + 4), hex("1C001D") + hex("AABB1E1F"));
}

void TestDs1921Chip::copyNeedsTheExactAuthorizationAndAWritableTarget()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    // Five bytes at 0081h change only 0081h to 0085h; the neighbours stay zero.
    QCOMPARE(hostWrite(chip, 0x0081, "hello"), quint8(0xAA));
    QCOMPARE(chip.memory().mid(0x80, 7), QByteArray("\0hello\0", 7));
    QVERIFY(chip.violations().isEmpty());

    // Once copied, the same code no longer matches (the AA bit is set).
    const QByteArray authorization = command(chip, hex("AA"), 3);
    // The ending offset 05h is the last written byte 0085h within its 32-byte row, plus the 80h
    // flag.
    QCOMPARE(quint8(authorization.at(2)), quint8(0x85));
    command(chip, hex("0F8000") + "world");
    // A refused copy answers FFh, leaves memory unchanged and adds one violation.
    QCOMPARE(command(chip, hex("55") + authorization, 2), hex("FFFF"));
    QCOMPARE(chip.memory().mid(0x81, 5), QByteArray("hello"));
    QCOMPARE(chip.violations().size(), 1);

    // The histogram is read-only.
    QCOMPARE(hostWrite(chip, 0x0800, hex("0102")), quint8(0xFF));
    QCOMPARE(chip.memory().mid(0x800, 2), hex("0000"));
    QCOMPARE(chip.violations().size(), 2);
}

void TestDs1921Chip::readMemoryWithCrcContinuesPageByPage()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    chip.pokeMemory(0x220, hex("0102030405"));
    const QByteArray memory = chip.memory();
    // From 0210h: the rest of the page with the CRC over command, address and data, then whole
    // pages with fresh CRCs.
    const QByteArray answer = command(chip, hex("A51002"), 16 + 2 + 32 + 2);
    QCOMPARE(answer.left(16), memory.mid(0x210, 16));
    // Only the first page's CRC includes A5h and the address bytes; later pages cover their 32
    // data bytes alone.
    QCOMPARE(answer.mid(16, 2), invertedCrc(hex("A51002") + memory.mid(0x210, 16)));
    QCOMPARE(answer.mid(18, 32), memory.mid(0x220, 32));
    QCOMPARE(answer.mid(50, 2), invertedCrc(memory.mid(0x220, 32)));

    // Past the data log the chip keeps sending 00h pages with their CRC, FF FF.
    chip.pokeMemory(0x17E0, QByteArray(32, '\x11'));
    // Starting at the last log page 17E0h, the read returns three pages of 32 data bytes plus 2
    // CRC bytes each.
    const QByteArray tail = command(chip, hex("A5E017"), 3 * 34);
    QCOMPARE(tail.left(32), QByteArray(32, '\x11'));
    QCOMPARE(tail.mid(34), QByteArray(32, '\0') + hex("FFFF") + QByteArray(32, '\0') + hex("FFFF"));
}

void TestDs1921Chip::readMemoryWithoutCrcStopsAtTheLogEnd()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    chip.pokeMemory(0x17FE, hex("ABCD"));
    // Command F0 sends no CRC. Past 17FFh it answers 00h, and a start address of 3000h gives 00h
    // as well.
    QCOMPARE(command(chip, hex("F0FE17"), 4), hex("ABCD0000"));
    QCOMPARE(command(chip, hex("F00030"), 2), hex("0000"));
}

void TestDs1921Chip::injectedCrcFaultCorruptsOnePageOnce()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    // 0x81 × 32 = 1020h, the page whose CRC must come out wrong in the read from 1000h.
    chip.injectCrcError(0x81);
    const QByteArray first = command(chip, hex("A50010"), 2 * 34);
    QCOMPARE(first.mid(32, 2), invertedCrc(QByteArray(1, '\xA5') + address(0x1000) + chip.memory().mid(0x1000, 32)));
    QVERIFY(first.mid(66, 2) != invertedCrc(chip.memory().mid(0x1020, 32)));
    // Reading that page again, now as the first page of a read, gives the right CRC, because the
    // fault is used up.
    const QByteArray again = command(chip, hex("A52010"), 34);
    QCOMPARE(again.mid(32, 2), invertedCrc(hex("A52010") + chip.memory().mid(0x1020, 32)));
}

void TestDs1921Chip::clearMemoryNeedsEmclrFromThePreviousCommand()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    const QByteArray dirty(0x1800, '\x5A');
    // Alarm records, histogram, log, rate, delay, status and the mission area are filled with
    // non-zero data, to show which parts the clear wipes.
    chip.pokeMemory(0x220, dirty.left(0x60));
    chip.pokeMemory(0x800, dirty.left(0x80));
    chip.pokeMemory(0x1000, dirty.left(0x800));
    chip.pokeMemory(0x20D, hex("05"));
    chip.pokeMemory(0x212, hex("0706"));
    chip.pokeMemory(0x214, hex("80"));
    chip.pokeMemory(0x215, dirty.left(11));

    // Armed, but another command came between: nothing is cleared.
    hostWrite(chip, 0x20E, hex("40"));
    // This read between the arming write and 3C spoils the arming, and the refused clear counts as
    // a violation.
    command(chip, hex("AA"), 3);
    command(chip, hex("3C"));
    QCOMPARE(reg(chip, 0x214), quint8(0x80));
    QCOMPARE(chip.violations().size(), 1);

    // EMCLR is written and 3C is the very next command, so now the clear runs.
    hostWrite(chip, 0x20E, hex("40"));
    command(chip, hex("3C"));
    const QByteArray m = chip.memory();
    // The clear wipes the alarm records at 0220h, the histogram at 0800h, the delay, the rate and
    // the eight bytes from 0215h.
    QCOMPARE(m.mid(0x220, 0x60), QByteArray(0x60, '\0'));
    QCOMPARE(m.mid(0x800, 0x80), QByteArray(0x80, '\0'));
    QCOMPARE(m.mid(0x212, 2), hex("0000"));
    QCOMPARE(m.at(0x20D), '\0');
    QCOMPARE(m.mid(0x215, 8), QByteArray(8, '\0'));
    QCOMPARE(m.mid(0x21D, 3), dirty.left(3)); // device counter kept
    QCOMPARE(m.mid(0x1000, 0x800), dirty.left(0x800)); // the log is not cleared
    // The status keeps 80h and gains 40h after the clear.
    QCOMPARE(quint8(m.at(0x214)), quint8(0xC0));
    QCOMPARE(quint8(m.at(0x20E)), quint8(0x00)); // EMCLR gone after the clear
}

void TestDs1921Chip::convertTemperatureTakesItsTime()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::H, 7));
    // One queued reading, used by the next conversion.
    chip.queueTemperatures({20.0});
    command(chip, hex("44"));
    // Status bit 80h stays clear while the conversion runs and is set once 360 ms have passed.
    QCOMPARE(reg(chip, 0x214) & 0x80, 0);
    clock.advanceMs(360);
    QCOMPARE(reg(chip, 0x214) & 0x80, 0x80);
    QCOMPARE(reg(chip, 0x211), quint8(44)); // (20 - 14.5) * 8
    // Each conversion counts once in the three-byte counter at 021Dh.
    QCOMPARE(counter(chip, 0x21D), 1);
}

void TestDs1921Chip::clockRunsAndKeepsTwelveHourMode()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    // BCD registers from 0200h: seconds 30, minutes 00, hour 12, weekday 01, date 11, month 03,
    // year 24.
    QCOMPARE(chip.memory().mid(0x200, 7), hex("30001201110324"));
    // 11:59:58 PM, Sunday 31 December 2023, in 12-hour mode.
    hostWrite(chip, 0x200, hex("58597107311223"));
    QCOMPARE(chip.clockTime(), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    clock.advanceMs(3000);
    // Three seconds later the clock has crossed into Monday 1 January 2024, 00:00:01, and the hour
    // byte 52h keeps the 12-hour form.
    QCOMPARE(chip.memory().mid(0x200, 7), hex("01005201010124"));
    // A stopped oscillator stops the clock.
    hostWrite(chip, 0x20E, hex("80"));
    clock.advanceMs(60000);
    // With the oscillator stopped, 60 s of line time leave the clock at 00:00:01.
    QCOMPARE(chip.clockTime(), QDateTime(QDate(2024, 1, 1), QTime(0, 0, 1)));
}

void TestDs1921Chip::missionWaitsForDelayAndMinuteBoundary()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    // A constant 25 °C, which is code 130 (82h) on a G part.
    chip.setTemperatureSource([](qint64) { return 25.0; });
    startMission(chip, 10, 2, false);
    QVERIFY(chip.violations().isEmpty());
    QCOMPARE(reg(chip, 0x214) & 0x60, 0x20); // MIP set, MEMCLR gone

    // Delay 2 minutes counted on the boundaries 12:01 and 12:02; first sample at 12:03.
    clock.advanceMs(30 * 1000);
    QCOMPARE(reg(chip, 0x212), quint8(1));
    // At 1 ms before 12:03:00 the delay is used up, but no sample has been taken yet.
    clock.advanceMs(2 * 60 * 1000 - 1);
    QCOMPARE(counter(chip, 0x21A), 0);
    QCOMPARE(reg(chip, 0x212), quint8(0));
    clock.advanceMs(1);
    QCOMPARE(counter(chip, 0x21A), 1);
    // The mission start stamp reads minute 03, hour 12, date 11, month 03, year 24.
    QCOMPARE(chip.memory().mid(0x215, 5), hex("0312110324"));
    // At 12:28:00, samples have been taken at 12:03, 12:13 and 12:23. So the counter is 3 and the
    // fourth log byte is still 00.
    clock.advanceMs(25 * 60 * 1000);
    QCOMPARE(counter(chip, 0x21A), 3);
    QCOMPARE(chip.memory().mid(0x1000, 4), hex("82828200"));
    QCOMPARE(chip.loggedSamples().size(), size_t(3));
    QCOMPARE(chip.loggedSamples().back().time, QDateTime(QDate(2024, 3, 11), QTime(12, 23)));
    // Histogram bins are two bytes for every four codes, so code 130 goes to bin 32 at 0840h.
    QCOMPARE(quint8(chip.memory().at(0x800 + 2 * (130 >> 2))), quint8(3));
}

void TestDs1921Chip::missionNeedsClearedMemoryAndRunningOscillator()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    // Status 80h, without the cleared-memory flag 40h.
    chip.pokeMemory(0x214, hex("80"));
    hostWrite(chip, 0x20D, hex("01")); // memory not cleared: no mission
    QCOMPARE(reg(chip, 0x214) & 0x20, 0);
    QCOMPARE(reg(chip, 0x20D), quint8(1));

    hostWrite(chip, 0x20E, hex("80"));
    // The oscillator is stopped for five seconds, then started again together with arming the
    // clear.
    clock.advanceMs(5000);
    hostWrite(chip, 0x20E, hex("40")); // oscillator on again and clear armed
    command(chip, hex("3C"));
    clock.advanceMs(500);
    // 500 ms after the restart the rate write still starts no mission; 1100 ms after it, the same
    // write does.
    hostWrite(chip, 0x20D, hex("01"));
    QCOMPARE(reg(chip, 0x214) & 0x20, 0);
    QCOMPARE(chip.violations().size(), 2);
    clock.advanceMs(600);
    hostWrite(chip, 0x20D, hex("01"));
    QCOMPARE(reg(chip, 0x214) & 0x20, 0x20);
}

void TestDs1921Chip::logRolloverDecidesWhereSample2049Goes_data()
{
    QTest::addColumn<bool>("rollover");
    QTest::addColumn<QByteArray>("logStart");
    QTest::newRow("one-shot keeps the first") << false << hex("0A0B");
    QTest::newRow("rollover overwrites") << true << hex("140B");
}

void TestDs1921Chip::logRolloverDecidesWhereSample2049Goes()
{
    QFETCH(bool, rollover);
    QFETCH(QByteArray, logStart);
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    // 2049 readings at one per minute: one of code 10, then 2047 of code 11, then one of code 20.
    QVector<double> temperatures(2047, -34.5); // code 11
    temperatures.prepend(-35.0); // code 10
    temperatures.append(-30.0); // code 20
    chip.queueTemperatures(temperatures);
    startMission(chip, 1, 0, rollover);
    // 2049 minutes from 12:00:30 pass 2049 minute boundaries, each giving one sample with rate 1
    // and no delay.
    clock.advanceMs(2049LL * 60 * 1000);
    QCOMPARE(counter(chip, 0x21A), 2049);
    QCOMPARE(reg(chip, 0x214) & 0x20, 0x20); // the mission keeps running
    // The log holds 2048 bytes, 1000h to 17FFh, so sample 2049 is either dropped or written over
    // the first byte.
    QCOMPARE(chip.memory().mid(0x1000, 2), logStart);
}

void TestDs1921Chip::histogramCounterSaturates()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    startMission(chip, 1, 0, false);
    // The bin is preset to FFFEh, one below its ceiling.
    chip.pokeMemory(0x800 + 2 * (122 >> 2), hex("FEFF")); // 21 °C is code 122
    clock.advanceMs(3 * 60 * 1000);
    // After three more samples the bin stays at FFFFh, while the sample counter still counts 3.
    QCOMPARE(chip.memory().mid(0x800 + 2 * (122 >> 2), 2), hex("FFFF"));
    QCOMPARE(counter(chip, 0x21A), 3);
}

void TestDs1921Chip::alarmRecordsCountDurationsAndSplitAt255()
{
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    // Low threshold code 40 (-20 °C), high 160 (40 °C).
    QVector<double> temperatures{0, -25, -25, 0, 50};
    temperatures += QVector<double>(300, -30.0);
    chip.queueTemperatures(temperatures);
    startMission(chip, 1, 0, false, 40, 160);
    // 305 minutes give 305 samples: sample 1 normal, 2–3 low, 4 normal, 5 high, then 6 to 305 low.
    clock.advanceMs(305LL * 60 * 1000);
    const QByteArray m = chip.memory();
    // Low: samples 2-3, then 6..260 (255 samples), then 261..305 in the next record.
    QCOMPARE(m.mid(0x220, 16),
             hex("02000002"
                 "060000FF"
                 "0501002D"
                 "00000000"));
    // High records start at 0250h; here there is one sample starting at sample 5.
    QCOMPARE(m.mid(0x250, 8),
             hex("05000001"
                 "00000000"));
    // Both alarm flags, 02h and 04h, are set in the status.
    QCOMPARE(reg(chip, 0x214) & 0x06, 0x06);
}

void TestDs1921Chip::registerWritesEndTheMission_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("sampleRate");
    // sampleRate is the rate read back afterwards. Every row keeps 5, even the one that writes 9
    // to the rate register.
    QTest::newRow("threshold") << 0x20B << hex("10") << true << 5;
    QTest::newRow("sample rate stays read-only") << 0x20D << hex("09") << true << 5;
    QTest::newRow("status MIP = 0") << 0x214 << hex("00") << true << 5;
    QTest::newRow("status clearing flags only") << 0x214 << hex("20") << false << 5;
    QTest::newRow("general memory") << 0x0080 << hex("41") << false << 5;
}

void TestDs1921Chip::registerWritesEndTheMission()
{
    QFETCH(int, target);
    QFETCH(QByteArray, data);
    QFETCH(bool, ends);
    QFETCH(int, sampleRate);
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    startMission(chip, 5, 0, false);
    // One minute from 12:00:30 passes 12:01:00, which takes the first sample.
    clock.advanceMs(60 * 1000);
    QCOMPARE(counter(chip, 0x21A), 1);
    QCOMPARE(hostWrite(chip, target, data), quint8(0xAA));
    QCOMPARE(bool(reg(chip, 0x214) & 0x20), !ends);
    QCOMPARE(int(reg(chip, 0x20D)), sampleRate);
    clock.advanceMs(10 * 60 * 1000);
    // A running mission adds samples at 12:06 and 12:11 within the next ten minutes, while an
    // ended one stays at 1.
    QCOMPARE(counter(chip, 0x21A), ends ? 1 : 3);
}

void TestDs1921Chip::timerAlarmFollowsItsMasks_data()
{
    QTest::addColumn<QByteArray>("alarm");
    QTest::addColumn<int>("advanceSeconds");
    QTest::addColumn<bool>("set");
    // The clock stands at Monday 12:00:30.
    QTest::newRow("every second") << hex("80808080") << 1 << true;
    QTest::newRow("seconds 45, not yet") << hex("45808080") << 14 << false;
    QTest::newRow("seconds 45") << hex("45808080") << 15 << true;
    QTest::newRow("12:05:00") << hex("00051280") << 269 << false;
    QTest::newRow("12:05:00 reached") << hex("00051280") << 270 << true;
    // Twelve hours reach Tuesday 00:00:30. Passing Tuesday 00:00:00 sets the flag and it stays
    // set, while Wednesday is never reached.
    QTest::newRow("Tuesday 00:00:00") << hex("00000002") << 12 * 3600 << true;
    QTest::newRow("Wednesday 00:00:00") << hex("00000003") << 12 * 3600 << false;
}

void TestDs1921Chip::timerAlarmFollowsItsMasks()
{
    QFETCH(QByteArray, alarm);
    QFETCH(int, advanceSeconds);
    QFETCH(bool, set);
    SimClock clock(start);
    Ds1921Chip chip(clock, Ds1921Chip::romFor(Ds1921Chip::Variant::G, 1));
    hostWrite(chip, 0x207, alarm);
    clock.advanceMs(advanceSeconds * 1000LL);
    // Status bit 01h is the timer alarm flag.
    QCOMPARE(bool(reg(chip, 0x214) & 0x01), set);
}

void TestDs1921Chip::scenarioEntryReplaysItsMission()
{
    // The line clock is 12:00:30, and this logger's clock runs 300 s ahead of it.
    const QByteArray json = R"({
        "clock": "2024-03-11T12:00:30",
        "adapter": {},
        "loggers": [{
            "model": "DS1921Z", "serial": "000000012345", "comment": "Склад",
            "clock": 300, "temperature": 10.0,
            "mission": { "started": -3600, "rate": 1, "delayMinutes": 0, "rollover": true,
                         "low": 0.0, "high": 20.0, "samples": [-5.0, 25.0] },
            "memory": { "0x0100": "AB CD" }
        }]
    })";
    QString error;
    const std::shared_ptr<SimLine> line = SimScenario::fromJson(json, &error);
    QVERIFY2(line, qPrintable(error));
    // The logger is at index 1 because the adapter's ID chip sits at index 0.
    auto& chip = dynamic_cast<Ds1921Chip&>(line->bus().chip(1));
    QCOMPARE(chip.variant(), Ds1921Chip::Variant::Z);
    QCOMPARE(chip.rom().mid(5, 2), hex("203B")); // the Z range code in the top of the serial
    // Logger clock 5 minutes fast; the mission ran from 11:05:30 on that clock.
    QCOMPARE(chip.clockTime(), QDateTime(QDate(2024, 3, 11), QTime(12, 5, 30)));
    const QByteArray m = chip.memory();
    // The mission stamp is 11:06 on 11 March 2024, the first minute boundary after the 11:05:30
    // start.
    QCOMPARE(m.mid(0x215, 5), hex("0611110324"));
    // One sample a minute from 11:06 to 12:05 on the logger clock makes 60 samples.
    QCOMPARE(counter(chip, 0x21A), 60);
    // Z codes: (−5 + 5.5) × 8 = 4, (25 + 5.5) × 8 = 244 (F4h) and (10 + 5.5) × 8 = 124 (7Ch).
    QCOMPARE(m.mid(0x1000, 3), hex("04F47C")); // -5, 25, then the sensor's 10 degrees
    // With the low threshold at 0 °C and the high at 20 °C, sample 1 (−5 °C) is the single low
    // record and sample 2 (25 °C) the single high record.
    QCOMPARE(m.mid(0x220, 4), hex("01000001"));
    QCOMPARE(m.mid(0x250, 4), hex("02000001"));
    QCOMPARE(m.mid(0x80, 6), QByteArray::fromHex("D1EAEBE0E400"));
    // The memory key writes AB CD at 0100h.
    QCOMPARE(m.mid(0x100, 2), hex("ABCD"));
    // "rollover": true sets bit 08h of the control register.
    QCOMPARE(quint8(m.at(0x20E)) & 0x08, 0x08);
}

void TestDs1921Chip::scenarioEntryErrors_data()
{
    QTest::addColumn<QByteArray>("logger");
    QTest::addColumn<QString>("error");
    QTest::newRow("mission in the future") << QByteArray(R"("mission": {"started": 60})")
                                           << "\"mission.started\": must be a time not after the line's start";
    QTest::newRow("rate") << QByteArray(R"("mission": {"started": -60, "rate": 256})")
                          << "\"mission.rate\": must be a whole number from 1 to 255";
    QTest::newRow("clock") << QByteArray(R"("clock": "yesterday")")
                           << "\"clock\": not an ISO 8601 time or seconds after the line's start, from 1900 to 2199";
    QTest::newRow("temperature") << QByteArray(R"("temperature": "warm")")
                                 << "\"temperature\": must be a number or {\"mean\", \"swing\", \"periodHours\"}";
}

void TestDs1921Chip::scenarioEntryErrors()
{
    QFETCH(QByteArray, logger);
    QFETCH(QString, error);
    // Each row's keys go into one DS1921G entry with serial "1", and the message is matched by its
    // end, after the entry prefix.
    const QByteArray json
        = R"({"clock": "2024-03-11T12:00:30", "loggers": [{"model": "DS1921G", "serial": "1", )" + logger + "}]}";
    QString message;
    QVERIFY(!SimScenario::fromJson(json, &message));
    QVERIFY2(message.endsWith(error), qPrintable(message));
}

void TestDs1921Chip::builtInLineHoldsRunningDs1921Missions()
{
    QString error;
    const std::shared_ptr<SimLine> line = SimScenario::loadLine(SimScenario::builtInFile(), &error);
    QVERIFY2(line, qPrintable(error));
    int running = 0;
    for (int i = 0; i < line->bus().chipCount(); ++i) {
        if (auto* chip = dynamic_cast<Ds1921Chip*>(&line->bus().chip(i))) {
            // Every DS1921 in the built-in line must have its mission flag 20h set and no
            // violations, and at least two of them are expected.
            QVERIFY(reg(*chip, 0x214) & 0x20);
            QVERIFY(chip->violations().isEmpty());
            ++running;
        }
    }
    QVERIFY(running >= 2);
}

QTEST_GUILESS_MAIN(TestDs1921Chip)
#include "tst_ds1921chip.moc"
