/*
 * Runs one conformance suite against every line backend that AdapterRigs names. Each test slot has
 * a _data function that adds one row per backend, and rig() reads that row, builds the rig and
 * calls setup() before any traffic. Tests put TestChip or SimIdChip devices on the rig's simulated
 * bus and drive the adapter through reset, bit, byte, block, search, speed and pull-up calls. They
 * compare both what the adapter returns and what the chip recorded. All tests but the unplug one
 * end by checking that the rig logged no violations.
 */
#include "onewire/TMDriver.h"
#include "sim/SimIdChip.h"
#include "sim/SimRom.h"
#include "tests/support/AdapterRigs.h"
#include "tests/support/TestChip.h"

#include <QtTest>

#include <algorithm>

// Every line backend must behave alike towards the driver layer: each test runs once per
// backend, on the same simulated bus and chips.
class TestAdapterConformance : public QObject
{
    Q_OBJECT

private slots:
    void resetAndPresence_data() { backends(); }
    void resetAndPresence();
    void touchBitsBytesAndBlocks_data() { backends(); }
    void touchBitsBytesAndBlocks();
    void searchOverManyChips_data() { backends(); }
    void searchOverManyChips();
    void overdriveAccess_data() { backends(); }
    void overdriveAccess();
    void strongPullupAfterAByte_data() { backends(); }
    void strongPullupAfterAByte();
    void liftedLoggerAndUnpluggedAdapter_data() { backends(); }
    void liftedLoggerAndUnpluggedAdapter();

private:
    // Adds the "backend" column and one row per name, so QtTest runs the matching test slot once
    // per backend, and a backend added to AdapterRigs joins every test here.
    static void backends()
    {
        QTest::addColumn<QString>("backend");
        for (const QString& name : AdapterRigs::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    // QFETCH reads the current row, so this may only be called from a slot whose _data function is
    // backends(); each test calls it once and works on its own rig.
    static AdapterRig rig()
    {
        QFETCH(QString, backend);
        AdapterRig made = AdapterRigs::make(backend);
        made.adapter->setup();
        return made;
    }
    // The bus takes the unique_ptr; the raw pointer is handed back so the test can read what the
    // chip received and the pull-ups it saw after the traffic.
    static TestChip* addChip(AdapterRig& rig, quint8 family, quint64 serial)
    {
        auto chip = std::make_unique<TestChip>(rig.bus->clock(), family, serial);
        TestChip* raw = chip.get();
        rig.bus->addChip(std::move(chip));
        return raw;
    }
    /// Selects every chip by Skip ROM.
    static void skipRom(OneWireAdapter& adapter)
    {
        // A failed QCOMPARE here returns from skipRom only, so the calling test keeps running and
        // may report further failures.
        QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::Presence);
        QCOMPARE(adapter.touchByte(0xCC), 0xCC);
    }
};

// Walks an empty line, one chip, then a short: a shorted line reports Short from both reset and
// status, a search on it fails, and clearing the short brings presence back.
void TestAdapterConformance::resetAndPresence()
{
    AdapterRig line = rig();
    OneWireAdapter& adapter = *line.adapter;
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::NoPresence);
    QCOMPARE(adapter.status(), OneWireAdapter::Status::NoPresence);
    addChip(line, 0x21, 7);
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::Presence);
    line.bus->setShorted(true);
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::Short);
    QCOMPARE(adapter.status(), OneWireAdapter::Status::Short);
    OneWireAdapter::SearchState state;
    QVERIFY(!adapter.searchStep(state, false));
    line.bus->setShorted(false);
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::Presence);
    QVERIFY(line.violations().isEmpty());
}

void TestAdapterConformance::touchBitsBytesAndBlocks()
{
    AdapterRig line = rig();
    OneWireAdapter& adapter = *line.adapter;
    // The serial puts two E3h bytes into the ROM, so the hand-walked search below carries the
    // escape code at bit level.
    TestChip* chip = addChip(line, 0x21, 0x0E3E3);

    // Bits: a search walked by hand reads the ROM bit, its complement, then writes the way.
    const QByteArray rom = chip->rom();
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::Presence);
    QCOMPARE(adapter.touchByte(0xF0), 0xF0);
    // Each ROM bit takes three slots: two reads with the line released give the bit and its
    // complement, and writing the bit keeps the chip selected. Bit 10, for example, is bit 2 of
    // rom.at(1).
    for (int bit = 0; bit < 64; ++bit) {
        const int romBit = (quint8(rom.at(bit / 8)) >> (bit % 8)) & 1;
        QCOMPARE(adapter.touchBit(true), romBit);
        QCOMPARE(adapter.touchBit(true), 1 - romBit);
        QCOMPARE(adapter.touchBit(romBit != 0), romBit);
    }

    // Bytes and blocks: E3h is the serial adapter's escape code, FFh the read byte.
    skipRom(adapter);
    // After Skip ROM the test chip reads each byte back with its high four bits cleared, as the
    // expected block is built: E3h gives 03h, FFh gives 0Fh.
    QCOMPARE(adapter.touchByte(0xE3), 0x03);
    QCOMPARE(adapter.touchByte(0xFF), 0x0F);
    // A 135-byte block mixing escape bytes, read bytes and zeros, in long runs of each.
    QByteArray block = QByteArray::fromHex("e3e3ff00e3") + QByteArray(70, char(0xFF)) + QByteArray(60, char(0xE3));
    QByteArray expected;
    for (char byte : block)
        expected.append(char(quint8(byte) & 0x0F));
    QCOMPARE(adapter.touchBlock(block), expected);
    // received holds every byte after Skip ROM in order: the two single bytes, then the whole
    // block.
    QCOMPARE(chip->received, QByteArray::fromHex("e3ff") + block);
    QVERIFY(line.violations().isEmpty());
}

void TestAdapterConformance::searchOverManyChips()
{
    AdapterRig line = rig();
    OneWireAdapter& adapter = *line.adapter;
    // Serial numbers that part at many bit positions, a lone other family and a lifted chip.
    QList<QByteArray> expected;
    for (quint64 serial : {0x1ULL, 0x3ULL, 0x5ULL, 0x805ULL, 0xFFFF00000005ULL, 0x7ULL, 0x800000000000ULL})
        expected << addChip(line, 0x41, serial)->rom();
    expected << addChip(line, 0x21, 0x5)->rom();
    // The SimIdChip is made on the bus, so its ROM is read back from there and expected in the
    // search.
    line.bus->addChip(std::make_unique<SimIdChip>(line.bus->clock(), 0x99, SimIdChip::adapterFamily));
    expected << line.bus->chip(line.bus->chipCount() - 1).rom();
    // The last chip added is lifted and left out of expected: a lifted chip must not be found.
    addChip(line, 0x24, 0x55);
    line.bus->lift(line.bus->chipCount() - 1);

    QList<QByteArray> found;
    OneWireAdapter::SearchState state;
    while (adapter.searchStep(state, false)) {
        found << QByteArray(reinterpret_cast<const char*>(state.rom.data()), 8);
        // Other line traffic between two steps: the search still goes on from its state.
        if (found.size() == 3)
            QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::Presence);
    }
    // Both lists are sorted before comparing, so this test fixes which ROMs are found, not in what
    // order.
    std::sort(expected.begin(), expected.end());
    QList<QByteArray> sorted = found;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, expected);
    QCOMPARE(found.size(), expected.size()); // each once
    QVERIFY(line.violations().isEmpty());
}

void TestAdapterConformance::overdriveAccess()
{
    AdapterRig line = rig();
    OneWireAdapter& adapter = *line.adapter;
    TestChip* chip = addChip(line, 0x41, 0x1234);
    // The SimIdChip does not follow the test chip into overdrive, which is why only one chip
    // answers overdrive resets below.
    line.bus->addChip(std::make_unique<SimIdChip>(line.bus->clock(), 0x42, SimIdChip::adapterFamily));
    QVERIFY(adapter.supportsOverdrive());

    // Overdrive Match ROM at standard speed, then the chip answers overdrive resets alone.
    adapter.setSpeed(OneWireAdapter::Speed::Standard);
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::Presence);
    QCOMPARE(adapter.touchByte(0x69), 0x69);
    adapter.setSpeed(OneWireAdapter::Speed::Overdrive);
    QCOMPARE(adapter.speed(), OneWireAdapter::Speed::Overdrive);
    // At overdrive speed the ROM block selects the test chip and is echoed unchanged.
    QCOMPARE(adapter.touchBlock(chip->rom()), chip->rom());
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::Presence);
    QCOMPARE(adapter.touchByte(0xCC), 0xCC);
    QCOMPARE(adapter.touchBlock(QByteArray::fromHex("e3ff")), QByteArray::fromHex("030f"));
    QCOMPARE(chip->received, QByteArray::fromHex("e3ff"));

    // A standard-speed reset takes every chip back to standard speed.
    adapter.setSpeed(OneWireAdapter::Speed::Standard);
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::Presence);
    adapter.setSpeed(OneWireAdapter::Speed::Overdrive);
    // After the standard-speed reset no chip answers at overdrive speed; a standard search still
    // finds one.
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::NoPresence);
    adapter.setSpeed(OneWireAdapter::Speed::Standard);
    OneWireAdapter::SearchState state;
    QVERIFY(adapter.searchStep(state, false));
    QVERIFY(line.violations().isEmpty());
}

// pullups holds one entry per byte the chip received: whether the strong pull-up followed that
// byte.
void TestAdapterConformance::strongPullupAfterAByte()
{
    AdapterRig line = rig();
    OneWireAdapter& adapter = *line.adapter;
    TestChip* chip = addChip(line, 0x41, 0x77);
    skipRom(adapter);
    adapter.touchByte(0x5A);
    // Armed after 5Ah, so only the FFh byte gets the pull-up; the wait runs while it is on, and it
    // is off before E3h.
    adapter.setStrongPullup(true);
    QCOMPARE(adapter.touchByte(0xFF), 0x0F);
    adapter.wait(10);
    adapter.setStrongPullup(false);
    QCOMPARE(adapter.touchByte(0xE3), 0x03);
    QCOMPARE(chip->received, QByteArray::fromHex("5affe3"));
    QCOMPARE(chip->pullups, (QVector<bool>{false, true, false}));
    // Armed and switched off again before any byte: nothing is pulled up.
    adapter.setStrongPullup(true);
    adapter.setStrongPullup(false);
    adapter.touchByte(0x01);
    QCOMPARE(chip->pullups.last(), false);
    QVERIFY(line.violations().isEmpty());
}

void TestAdapterConformance::liftedLoggerAndUnpluggedAdapter()
{
    AdapterRig line = rig();
    OneWireAdapter& adapter = *line.adapter;
    TestChip* chip = addChip(line, 0x41, 0x77);
    // Lifting the only chip makes the search fail with NoPresence; touch(0) puts it back, and the
    // same state, reused after the failed step, finds its ROM.
    line.bus->lift(0);
    OneWireAdapter::SearchState state;
    QVERIFY(!adapter.searchStep(state, false));
    QCOMPARE(adapter.status(), OneWireAdapter::Status::NoPresence);
    line.bus->touch(0);
    QVERIFY(adapter.searchStep(state, false));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(state.rom.data()), 8), chip->rom());

    // Once unplugged, reset gives Failed, a byte gives a negative value, a block comes back empty,
    // and the status stays AdapterGone through all of these calls.
    line.unplug();
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::Failed);
    QCOMPARE(adapter.status(), OneWireAdapter::Status::AdapterGone);
    QVERIFY(adapter.touchByte(0xFF) < 0);
    QVERIFY(adapter.touchBlock(QByteArray(4, char(0xFF))).isEmpty());
    QCOMPARE(adapter.status(), OneWireAdapter::Status::AdapterGone);
}

QTEST_GUILESS_MAIN(TestAdapterConformance)
#include "tst_AdapterConformance.moc"
