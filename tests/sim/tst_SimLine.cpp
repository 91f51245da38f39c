/*
 * Checks the simulated 1-Wire master SimLine against chips on its bus. It covers the line time
 * charged for each operation and the ROM commands Read, Skip, Match, Overdrive Skip, conditional
 * search and Resume. It also covers shorted and unplugged lines, and chips lifted off or touched
 * onto the bus by byte count or clock time. Each test builds a fresh line from
 * SimTestLine::defaultStart(), adds chips through line.bus() and drives it with reset(),
 * touchBlock() and searchStep(). TestChip's received bytes and reset count show which chip a
 * command reached.
 */
#include "sim/SimIdChip.h"
#include "sim/SimLine.h"
#include "sim/SimRom.h"
#include "tests/support/SimTestLine.h"
#include "tests/support/TestChip.h"

#include <QtTest>

namespace {

/// A chip that takes part in a conditional search and follows Resume.
class AlarmChip : public TestChip
{
public:
    using TestChip::TestChip;
    // Always in alarm, so a conditional search finds it.
    bool alarmSearchCondition() override { return true; }
    bool supportsResume() const override { return true; }
};

// Sends a block and returns what the line read back for each byte.
QByteArray touch(SimLine& line, const QByteArray& bytes)
{
    return line.touchBlock(bytes);
}

} // namespace

class TestSimLine : public QObject
{
    Q_OBJECT

private slots:
    void lineTimeOfASearch();
    void lineTimeInOverdriveAndWaits();
    void readRomAndSkipRom();
    void matchRomSelectsOneChip();
    void overdriveResetReachesOnlyOverdriveChips();
    void conditionalSearchAndResume();
    void shortedAndUnpluggedLine();
    void loggerLiftedAfterBytesAndAtATime();
    void liftAfterBytesCountsFromTheTouchOnce();
};

void TestSimLine::lineTimeOfASearch()
{
    SimLine line(SimTestLine::defaultStart());
    line.bus().addChip(std::make_unique<TestChip>(line.bus().clock(), 0x21, 1));
    OneWireAdapter::SearchState state;
    // true asks for a conditional search, as conditionalSearchAndResume shows; here false runs a
    // plain search for the single chip.
    QVERIFY(line.searchStep(state, false));
    // Reset, the command byte, then 64 triplets of three slots, all at 70 us.
    QCOMPARE(line.bus().lineTimeUs(), 960.0 + 8 * 70.0 + 64 * 3 * 70.0);
}

void TestSimLine::lineTimeInOverdriveAndWaits()
{
    SimLine line(SimTestLine::defaultStart());
    line.setSpeed(OneWireAdapter::Speed::Overdrive);
    line.reset();
    line.touchByte(0xFF);
    // An overdrive reset costs 121 µs and each bit 9.25 µs: 195 µs for the reset and one byte.
    QCOMPARE(line.bus().lineTimeUs(), 121.0 + 8 * 9.25);
    // Clears the tally so wait() is measured alone: 600 ms is charged as 600000 µs and moves the
    // clock by the same 600 ms.
    line.bus().resetLineTime();
    const QDateTime before = line.bus().clock().now();
    line.wait(600);
    QCOMPARE(line.bus().lineTimeUs(), 600000.0);
    QCOMPARE(before.msecsTo(line.bus().clock().now()), qint64(600));
}

void TestSimLine::readRomAndSkipRom()
{
    SimLine line(SimTestLine::defaultStart());
    auto& chip = static_cast<TestChip&>(
        line.bus().chip(line.bus().addChip(std::make_unique<TestChip>(line.bus().clock(), 0x41, 0x1234))));
    QCOMPARE(line.reset(), OneWireAdapter::ResetResult::Presence);
    // The first byte read back is the 33h command itself; the eight after it are the ROM.
    QCOMPARE(touch(line, QByteArray::fromHex("33") + QByteArray(8, char(0xFF))).mid(1), SimRom::make(0x41, 0x1234));
    QCOMPARE(touch(line, QByteArray::fromHex("F0")), QByteArray::fromHex("00"));
    // After Read ROM the chip stays selected, so F0h reaches it, and TestChip answered 00h.
    QCOMPARE(chip.received, QByteArray::fromHex("F0"));

    line.reset();
    QCOMPARE(touch(line, QByteArray::fromHex("CCAA")), QByteArray::fromHex("CC0A"));
    // received accumulates across resets: F0h from before, then AAh after Skip ROM.
    QCOMPARE(chip.received, QByteArray::fromHex("F0AA"));
}

void TestSimLine::matchRomSelectsOneChip()
{
    SimLine line(SimTestLine::defaultStart());
    auto& a = static_cast<TestChip&>(
        line.bus().chip(line.bus().addChip(std::make_unique<TestChip>(line.bus().clock(), 0x41, 1))));
    auto& b = static_cast<TestChip&>(
        line.bus().chip(line.bus().addChip(std::make_unique<TestChip>(line.bus().clock(), 0x41, 2))));
    line.reset();
    // Match ROM selects chip b by its ROM, and only b gets the 69h that follows.
    touch(line, QByteArray::fromHex("55") + SimRom::make(0x41, 2) + QByteArray::fromHex("69"));
    QCOMPARE(a.received, QByteArray());
    QCOMPARE(b.received, QByteArray::fromHex("69"));

    // A ROM nobody has selects nobody; the line then reads back what the master sends.
    line.reset();
    QCOMPARE(touch(line, QByteArray::fromHex("55") + SimRom::make(0x41, 3) + QByteArray::fromHex("FF")).right(1),
             QByteArray::fromHex("FF"));
    // The only byte either chip holds is b's earlier 69h; neither chip received the FFh.
    QCOMPARE(a.received.size() + b.received.size(), 1);
}

void TestSimLine::overdriveResetReachesOnlyOverdriveChips()
{
    SimLine line(SimTestLine::defaultStart());
    line.bus().addChip(std::make_unique<SimIdChip>(line.bus().clock(), 7));
    auto& logger = static_cast<TestChip&>(
        line.bus().chip(line.bus().addChip(std::make_unique<TestChip>(line.bus().clock(), 0x41, 1))));
    line.reset();
    // Overdrive Skip ROM (3Ch) puts the TestChip into overdrive.
    touch(line, QByteArray::fromHex("3C")); // the ID chip does not follow
    line.setSpeed(OneWireAdapter::Speed::Overdrive);
    const int resetsBefore = logger.resets;
    QCOMPARE(line.reset(), OneWireAdapter::ResetResult::Presence);
    // The overdrive reset reached the logger.
    QCOMPARE(logger.resets, resetsBefore + 1);
    // Read ROM at overdrive: only the logger answers, so its ROM reads clean.
    QCOMPARE(touch(line, QByteArray::fromHex("33") + QByteArray(8, char(0xFF))).mid(1), SimRom::make(0x41, 1));

    // A standard reset brings everyone back to standard speed; an overdrive reset then finds nobody.
    line.setSpeed(OneWireAdapter::Speed::Standard);
    line.reset();
    line.setSpeed(OneWireAdapter::Speed::Overdrive);
    // After the standard reset no chip is in overdrive, so nothing answers.
    QCOMPARE(line.reset(), OneWireAdapter::ResetResult::NoPresence);
}

void TestSimLine::conditionalSearchAndResume()
{
    SimLine line(SimTestLine::defaultStart());
    line.bus().addChip(std::make_unique<TestChip>(line.bus().clock(), 0x41, 1));
    auto& alarm = static_cast<AlarmChip&>(
        line.bus().chip(line.bus().addChip(std::make_unique<AlarmChip>(line.bus().clock(), 0x41, 3))));
    OneWireAdapter::SearchState state;
    // The conditional search passes over the plain TestChip and finds only the alarm chip, which
    // is therefore also the last device.
    QVERIFY(line.searchStep(state, true));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(state.rom.data()), 8), SimRom::make(0x41, 3));
    QVERIFY(state.lastDevice);

    // The chip found last is selected; Resume reaches it again without its ROM.
    touch(line, QByteArray::fromHex("11"));
    line.reset();
    // Resume (A5h) reselects the searched chip, and the 22h that follows joins the 11h sent right
    // after the search.
    touch(line, QByteArray::fromHex("A522"));
    QCOMPARE(alarm.received, QByteArray::fromHex("1122"));
}

void TestSimLine::shortedAndUnpluggedLine()
{
    SimLine line(SimTestLine::defaultStart());
    line.bus().addChip(std::make_unique<TestChip>(line.bus().clock(), 0x41, 1));
    line.bus().setShorted(true);
    QCOMPARE(line.reset(), OneWireAdapter::ResetResult::Short);
    // A shorted line reads every bit as 0.
    QCOMPARE(line.touchByte(0xFF), 0);
    line.bus().setShorted(false);
    line.setConnected(false);
    // Unplugged, reset fails, touchByte() reports -1 and setup() fails too.
    QCOMPARE(line.reset(), OneWireAdapter::ResetResult::Failed);
    QCOMPARE(line.touchByte(0xFF), -1);
    QVERIFY(!line.setup());
}

void TestSimLine::loggerLiftedAfterBytesAndAtATime()
{
    SimLine line(SimTestLine::defaultStart());
    const int index = line.bus().addChip(std::make_unique<TestChip>(line.bus().clock(), 0x41, 1));
    // The chip leaves the bus after answering two more bytes.
    line.bus().liftAfterBytes(index, 2);
    line.reset();
    // After Skip ROM the chip answers 31h and 32h with 01h and 02h and is then lifted. 33h finds
    // no chip and reads back as sent, giving CC010233.
    QCOMPARE(touch(line, QByteArray::fromHex("CC313233")),
             QByteArray::fromHex("CC0102FF").replace(3, 1, QByteArray::fromHex("33")));
    QVERIFY(!line.bus().isTouched(index));
    QCOMPARE(line.reset(), OneWireAdapter::ResetResult::NoPresence);

    // The chip rejoins 10 s from now and leaves again at 20 s.
    line.bus().touchAt(index, line.bus().clock().now().addSecs(10));
    line.bus().liftAt(index, line.bus().clock().now().addSecs(20));
    // 9999 ms is still 1 ms short of the touch.
    line.wait(9999);
    QVERIFY(!line.bus().isTouched(index));
    line.wait(1);
    QVERIFY(line.bus().isTouched(index));
    QCOMPARE(line.reset(), OneWireAdapter::ResetResult::Presence);
    // 10 s more reaches the lift at 20 s.
    line.wait(10000);
    QCOMPARE(line.reset(), OneWireAdapter::ResetResult::NoPresence);
}

void TestSimLine::liftAfterBytesCountsFromTheTouchOnce()
{
    SimLine line(SimTestLine::defaultStart());
    const int index = line.bus().addChip(std::make_unique<TestChip>(line.bus().clock(), 0x41, 1));
    // Lifted first, so the byte count set next waits until the chip is touched.
    line.bus().lift(index);
    line.bus().liftAfterBytes(index, 2);
    line.bus().touchAt(index, line.bus().clock().now().addSecs(40));
    line.wait(40000);
    QCOMPARE(line.reset(), OneWireAdapter::ResetResult::Presence);
    // Counting starts with the touch: two bytes are answered, then 33h reads back as sent.
    QCOMPARE(touch(line, QByteArray::fromHex("CC313233")), QByteArray::fromHex("CC010233"));
    QVERIFY(!line.bus().isTouched(index));

    // Touched again, it stays: the count has done its lift.
    line.bus().touch(index);
    QCOMPARE(line.reset(), OneWireAdapter::ResetResult::Presence);
    // The count has been used up, so all four bytes get answers.
    QCOMPARE(touch(line, QByteArray::fromHex("CC31323334")), QByteArray::fromHex("CC01020304"));
    QVERIFY(line.bus().isTouched(index));
}

QTEST_GUILESS_MAIN(TestSimLine)
#include "tst_SimLine.moc"
