/*
 * Drives OneWireSession over a simulated adapter and line: opening the port, finding the adapter,
 * listing loggers and keeping that list while chips are lifted, returned or read badly. The
 * SimPort backend is registered once before any test, and a TestDevice factory is registered for
 * one family code, so only chips of that family become listed devices. Most tests build the line
 * with SimTestLine and take its session. The opening tests build their own session and point it at
 * a port through an environment variable. Operation objects hold the line, and a poll is refused
 * while one is held.
 */
#include "onewire/OneWirePort.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "onewire/TabletDeviceFactory.h"
#include "sim/SimPort.h"
#include "sim/SimRom.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimTestLine.h"
#include "tests/support/TestChip.h"
#include "tests/support/TestDevice.h"

#include <QtTest>

namespace {
constexpr quint8 testFamily = 0x7A;
// Registers TestDevice for testFamily. Chips of other families, such as 0x28 below, get no device
// and are not listed.
RegisterTabletDeviceFactory<TestDevice> registerTestDevice(testFamily);

// Gives a device's ROM as bytes so it can be compared with SimRom::make.
QByteArray romOf(const TabletDevice* device)
{
    return Rom::toBytes(device->rom);
}
} // namespace

class TestOneWireSession : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before every other slot, so the sim backend is known before any
    // session opens a port.
    void initTestCase() { OneWirePort::addBackend(SimPort::backend()); }
    void adapterAloneIsFound();
    void pollRefusedWhileAnOperationHoldsTheLine();
    void liftedLoggerLeavesAndReturnsAtTheEnd();
    void romWithBadCrcIsSkippedOnce();
    void cursorMovesBackOnRemoval();
    void unpluggedAdapterFirstShortThenNoAdapter();
    void openingFailures_data();
    void openingFailures();
    void lineWithoutIdentificationChip();
    void adapterWithoutOverdrive();
    void indexLookups();
};

void TestOneWireSession::adapterAloneIsFound()
{
    LogCapture log;
    SimTestLine test;
    OneWireSession& session = test.session();
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::AdapterFound);
    QCOMPARE(session.deviceCount(), 0);
    // CRC first, then the serial, family code last.
    QCOMPARE(session.adapterSerial(), QStringLiteral("1200000A1B2C3D81"));
    QVERIFY(log.contains(QStringLiteral("Info: OverDrive on")));
    // Nothing changed on the line, so poll reports nothing.
    QVERIFY(!session.poll());
}

void TestOneWireSession::pollRefusedWhileAnOperationHoldsTheLine()
{
    SimTestLine test;
    const int chip = test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1));
    OneWireSession& session = test.session();
    QCOMPARE(session.deviceCount(), 1);
    // The chip leaves the bus while an operation is about to hold the line.
    test.bus().lift(chip);
    {
        // Holds the line for the block. Leaving the block releases it.
        const OneWireSession::Operation read(&session);
        QVERIFY(read.granted());
        LogCapture log;
        // A timer step or a second read arriving while pending events run between chunks.
        QVERIFY(!session.poll());
        QVERIFY(!OneWireSession::Operation(&session).granted());
        QCOMPARE(session.deviceCount(), 1);
        // Each refusal, of the poll and of the second operation, logs one line.
        QCOMPARE(log.lines().size(), 2);
    }
    // Once the hold ends, the next poll sees the lifted chip and drops it.
    QVERIFY(session.poll());
    QCOMPARE(session.deviceCount(), 0);
}

void TestOneWireSession::liftedLoggerLeavesAndReturnsAtTheEnd()
{
    SimTestLine test;
    // Serial 2 comes first in search order (bit 0 clear), so it is listed first.
    const int first = test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 2));
    test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1));
    OneWireSession& session = test.session();
    QCOMPARE(session.deviceCount(), 2);
    QCOMPARE(romOf(session.device(0)), SimRom::make(testFamily, 2));
    const TabletDevice* second = session.device(1);

    test.line().bus().lift(first);
    QVERIFY(session.poll());
    QCOMPARE(session.deviceCount(), 1);
    // Removal keeps the other device object and moves it up to index 0.
    QCOMPARE(session.device(0), second);

    test.line().bus().touch(first);
    QVERIFY(session.poll());
    QCOMPARE(session.deviceCount(), 2);
    // The returning chip is appended at the end, not put back at its search position.
    QCOMPARE(session.device(0), second);
    QCOMPARE(romOf(session.device(1)), SimRom::make(testFamily, 2));
    QVERIFY(!session.poll());
}

void TestOneWireSession::romWithBadCrcIsSkippedOnce()
{
    SimTestLine test;
    const int chip = test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1));
    // Only the next ROM read is corrupted: the first search skips the chip, and the following poll
    // lists it.
    test.line().bus().corruptNextRomRead(chip);
    OneWireSession& session = test.session();
    QCOMPARE(session.deviceCount(), 0);
    QVERIFY(session.poll());
    QCOMPARE(session.deviceCount(), 1);
}

void TestOneWireSession::cursorMovesBackOnRemoval()
{
    SimTestLine test;
    const int a = test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 2));
    test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1));
    OneWireSession& session = test.session();
    // With the cursor on the last device there is no next one.
    session.selectLast();
    QCOMPARE(session.nextDevice(), nullptr);

    test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 3));
    test.line().bus().lift(a);
    QVERIFY(session.poll());
    // Removing index 0 moves the cursor back one place, so the next device is the newly found
    // serial 3 and nothing follows it.
    TabletDevice* next = session.nextDevice();
    QVERIFY(next);
    QCOMPARE(romOf(next), SimRom::make(testFamily, 3));
    QCOMPARE(session.nextDevice(), nullptr);
}

void TestOneWireSession::unpluggedAdapterFirstShortThenNoAdapter()
{
    SimTestLine test;
    test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1));
    OneWireSession& session = test.session();
    QCOMPARE(session.deviceCount(), 1);

    LogCapture log;
    test.line().setConnected(false);
    // The first poll after unplugging reports a short and keeps the devices, while the handle
    // drops to 0.
    QVERIFY(!session.poll());
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::LineShort);
    QCOMPARE(session.deviceCount(), 1);
    QCOMPARE(session.handle, 0);
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Device not found: adapter gone")});

    log.clear();
    // The second poll finds no adapter and empties the list and the adapter serial.
    QVERIFY(session.poll());
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::NoAdapter);
    QCOMPARE(session.deviceCount(), 0);
    QCOMPARE(session.adapterSerial(), QString());
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Adapter not found: adapter gone")});
}

void TestOneWireSession::openingFailures_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("answersSetup");
    QTest::addColumn<bool>("shorted");
    // The state is carried as an int because AdapterState is not declared as a metatype here.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("no default port") << QString() << true << false << int(OneWireSession::AdapterState::NoAdapter)
                                     << QString();
    QTest::newRow("session not started") << QStringLiteral("sim:/nonexistent/line.json") << true << false
                                         << int(OneWireSession::AdapterState::NoAdapter)
                                         << QStringLiteral("Error setup driver port");
    QTest::newRow("setup not answered") << QStringLiteral("test") << false << false
                                        << int(OneWireSession::AdapterState::NoAdapter)
                                        << QStringLiteral("Adapter not found: adapter timeout");
    QTest::newRow("shorted line") << QStringLiteral("test") << true << true
                                  << int(OneWireSession::AdapterState::LineShort)
                                  << QStringLiteral("Device not found: line short");
}

void TestOneWireSession::openingFailures()
{
    QFETCH(QString, port);
    QFETCH(bool, answersSetup);
    QFETCH(bool, shorted);
    QFETCH(int, state);
    QFETCH(QString, logLine);

    SimTestLine test;
    test.line().setAnswersSetup(answersSetup);
    test.line().bus().setShorted(shorted);
    // Rows other than "test" point the session at their own port through KVMORVANE_PORT. The empty
    // row sets it empty, and "test" leaves it untouched.
    if (port != QLatin1String("test"))
        qputenv("KVMORVANE_PORT", port.toUtf8());

    LogCapture log;
    // A fresh session, not test.session(), so it opens the port only at this first poll.
    OneWireSession session;
    session.poll();
    QCOMPARE(int(session.adapterState()), state);
    QCOMPARE(session.handle, 0);
    QCOMPARE(session.deviceCount(), 0);
    if (logLine.isEmpty())
        QVERIFY(log.lines().isEmpty());
    else
        QVERIFY2(log.contains(logLine), qPrintable(log.lines().join(QLatin1Char('|'))));
}

void TestOneWireSession::lineWithoutIdentificationChip()
{
    // The false argument builds a line without the adapter's identification chip.
    SimTestLine test(SimTestLine::defaultStart(), false);
    test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1));
    LogCapture log;
    OneWireSession session;
    QVERIFY(session.poll());
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::UnknownAdapter);
    QCOMPARE(session.deviceCount(), 0);
    QCOMPARE(session.adapterSerial(), QString());
    // The port is open (handle above 0), yet the adapter is unknown and the chip on the bus is not
    // listed.
    QVERIFY(session.handle > 0);
}

void TestOneWireSession::adapterWithoutOverdrive()
{
    SimTestLine test;
    test.line().setOverdriveCapable(false);
    const int chip = test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1));
    LogCapture log;
    OneWireSession& session = test.session();
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Info: OverDrive off")});
    QVERIFY(!session.state.overdrive);
    QVERIFY(session.device(0)->select());
    // Selecting a device stays at Standard speed when the adapter cannot do overdrive.
    QCOMPARE(test.line().speed(), OneWireAdapter::Speed::Standard);
    QVERIFY(session.device(0)->writeByte(0x11));
    // The byte still reaches the chip.
    QCOMPARE(static_cast<TestChip&>(test.line().bus().chip(chip)).received, QByteArray::fromHex("11"));
}

void TestOneWireSession::indexLookups()
{
    SimTestLine test;
    test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1));
    // Between the two listed chips in bus order, yet skipped, which leaves a count of 2.
    test.addChip(std::make_unique<TestChip>(test.clock(), 0x28, 1)); // no factory: not listed
    test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 2));
    OneWireSession& session = test.session();
    QCOMPARE(session.deviceCount(), 2);
    QCOMPARE(session.indexOf(session.device(1)), 1);
    QCOMPARE(session.indexOf(nullptr), -1);
    // A device that was never in the session is not found, even by pointer.
    TestDevice stranger(RomCode(8, 0), nullptr);
    QCOMPARE(session.indexOf(&stranger), -1);
    QCOMPARE(session.indexOfRom(session.device(1)->rom), 1);
    QCOMPARE(session.indexOfRom(Rom::fromBytes(SimRom::make(testFamily, 2))), 0);
    // A 7-byte ROM never matches a listed 8-byte one.
    QCOMPARE(session.indexOfRom(Rom::fromBytes(SimRom::make(testFamily, 2).left(7))), -1);
    QCOMPARE(session.indexOfRom(Rom::fromBytes(SimRom::make(testFamily, 9))), -1);

    // Clearing also empties the cursor's range, so there is no next device.
    session.clearDevices();
    QCOMPARE(session.deviceCount(), 0);
    QCOMPARE(session.nextDevice(), nullptr);
}

QTEST_GUILESS_MAIN(TestOneWireSession)
#include "tst_OneWireSession.moc"
