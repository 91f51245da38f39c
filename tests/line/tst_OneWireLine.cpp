/*
 * Checks the pieces under the driver: the CRC-8 over ROM codes, the CRC-16 of memory commands with
 * its inverted on-wire form, ROM validity, and searches through the TM calls on populated, empty
 * and shorted lines. It also checks that a strong pull-up primed for the next byte keeps the line
 * busy until it is released. Line tests go through SimTestLine, whose session supplies the handle
 * and search state that the TM functions take.
 */
#include "core/Crc16.h"
#include "line/OneWireCrc.h"
#include "onewire/RomCode.h"
#include "onewire/TMDriver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimTestLine.h"
#include "tests/support/TestChip.h"

#include <QtTest>

class TestOneWireLine : public QObject
{
    Q_OBJECT

private slots:
    void crc8OfRom();
    void crc16Vectors_data();
    void crc16Vectors();
    void searchFollowsLineOrder();
    void searchOnEmptyOrShortedLineFindsNothing();
    void strongPullupLetsOnlyItsEndThrough();
    void romValidity_data();
    void romValidity();
};

void TestOneWireLine::crc8OfRom()
{
    // The engraved example "21 ... 3B2000FBC52B ... D6" of the DS1921H/Z data sheet.
    const QByteArray rom = QByteArray::fromHex("212BC5FB00203BD6");
    // The CRC-8 of the first seven bytes equals the eighth, so running it over all eight leaves
    // zero.
    QCOMPARE(OneWireCrc::crc8(rom.left(7)), quint8(0xD6));
    QCOMPARE(OneWireCrc::crc8(rom), quint8(0));
}

void TestOneWireLine::crc16Vectors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    QTest::addColumn<QByteArray>("onWire");

    // The 32 bytes 00h to 1Fh, used as the scratchpad data in two rows.
    QByteArray counting;
    for (int i = 0; i < 32; ++i)
        counting.append(char(i));
    QTest::newRow("read memory with CRC")
        << QByteArray::fromHex("A50002") + QByteArray(32, 0) << 0xD360 << QByteArray::fromHex("9F2C");
    QTest::newRow("fresh page of zeros") << QByteArray(32, 0) << 0x0000 << QByteArray::fromHex("FFFF");
    QTest::newRow("read with password") << QByteArray::fromHex("690010") + QByteArray(32, char(0xFF)) << 0x6D65
                                        << QByteArray::fromHex("9A92");
    QTest::newRow("write scratchpad") << QByteArray::fromHex("0F0002") + counting << 0x0218
                                      << QByteArray::fromHex("E7FD");
    QTest::newRow("read scratchpad") << QByteArray::fromHex("AA00021F") + counting << 0x905C
                                     << QByteArray::fromHex("A36F");
    QTest::newRow("DS1925 stop mission") << QByteArray::fromHex("6609BB") + QByteArray(8, char(0xFF)) << 0xD537
                                         << QByteArray::fromHex("C82A");
    QTest::newRow("DS1925 forced conversion") << QByteArray::fromHex("66014B") << 0xB8A1 << QByteArray::fromHex("5E47");
}

void TestOneWireLine::crc16Vectors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QFETCH(QByteArray, onWire);
    // The seed is 0. The wire carries the inverted CRC low byte first: for example 0xD360 inverts
    // to 0x2C9F and is sent as 9F 2C, and 0x0000 becomes FF FF.
    QCOMPARE(int(crc16(bytes, 0)), crc);
    const quint16 inverted = quint16(~crc);
    QByteArray expected;
    expected.append(char(inverted & 0xFF)).append(char(inverted >> 8));
    QCOMPARE(onWire, expected);
    // The host check: data plus the received inverted CRC leaves 0xB001.
    QCOMPARE(int(crc16(bytes + onWire, 0)), 0xB001);
}

void TestOneWireLine::searchFollowsLineOrder()
{
    // Worked by hand from the least significant bit: 0x53 drops out at bit 1 (its 1 comes
    // second), 0x21 at bit 5, 0x41 at bit 6; the two 0x41 chips part at serial bit 0.
    SimTestLine test(SimTestLine::defaultStart(), false);
    test.addChip(std::make_unique<TestChip>(test.clock(), 0x53, 0x1));
    test.addChip(std::make_unique<TestChip>(test.clock(), 0x21, 0x1));
    test.addChip(std::make_unique<TestChip>(test.clock(), 0x41, 0x3));
    test.addChip(std::make_unique<TestChip>(test.clock(), 0x81, 0x1));
    test.addChip(std::make_unique<TestChip>(test.clock(), 0x41, 0x2));

    OneWireSession& session = test.session();
    QList<QByteArray> found;
    // TMFirst, then TMNext, return 1 while another device is found; the loop stops on any other
    // value. Each found ROM is read with TMRom, which must return 1.
    for (qint16 more = TMFirst(session.handle, &session.state); more == 1;
         more = TMNext(session.handle, &session.state)) {
        RomCode rom(8, 0);
        QCOMPARE(TMRom(session.handle, &session.state, rom.data()), qint16(1));
        found << Rom::toBytes(rom);
    }
    // The order worked by hand in the comment above, not sorted.
    const QList<QByteArray> expected = {SimRom::make(0x81, 1), SimRom::make(0x41, 2), SimRom::make(0x41, 3),
                                        SimRom::make(0x21, 1), SimRom::make(0x53, 1)};
    QCOMPARE(found, expected);
}

void TestOneWireLine::searchOnEmptyOrShortedLineFindsNothing()
{
    SimTestLine test(SimTestLine::defaultStart(), false);
    OneWireAdapter::SearchState state;
    // An empty line gives no result; a short hides even a present chip.
    QVERIFY(!test.line().searchStep(state, false));
    test.addChip(std::make_unique<TestChip>(test.clock(), 0x21, 1));
    test.line().bus().setShorted(true);
    QVERIFY(!test.line().searchStep(state, false));
    test.line().bus().setShorted(false);
    QVERIFY(test.line().searchStep(state, false));
    // With a single chip, the first step already reports it as the last device.
    QVERIFY(state.lastDevice);
}

void TestOneWireLine::romValidity_data()
{
    QTest::addColumn<RomCode>("rom");
    QTest::addColumn<bool>("valid");
    QTest::newRow("good") << Rom::fromBytes(QByteArray::fromHex("212BC5FB00203BD6")) << true;
    // The same example as crc8OfRom with the CRC byte changed by one; the seven-byte row is too
    // short to be valid.
    QTest::newRow("bad CRC") << Rom::fromBytes(QByteArray::fromHex("212BC5FB00203BD7")) << false;
    QTest::newRow("all zero") << RomCode(8, 0) << false;
    QTest::newRow("seven words") << Rom::fromBytes(QByteArray::fromHex("212BC5FB00203B")) << false;
}

void TestOneWireLine::romValidity()
{
    QFETCH(RomCode, rom);
    QFETCH(bool, valid);
    QCOMPARE(Rom::isValid(rom), valid);
}

void TestOneWireLine::strongPullupLetsOnlyItsEndThrough()
{
    SimTestLine test;
    // The bus owns the chip through the unique_ptr, while the test keeps a reference to read what
    // it recorded.
    TestChip& chip = *new TestChip(test.clock(), 0x41, 9);
    test.addChip(std::unique_ptr<TestChip>(&chip));
    const qint32 handle = test.session().handle;
    QCOMPARE(TMTouchReset(handle), qint16(TMResetPresence));
    QCOMPARE(TMTouchByte(handle, 0xCC), qint16(0xCC));
    QByteArray read;
    // Primed for the next byte, so the pull-up comes on after exactly one byte.
    QCOMPARE(TMOneWireLevel(handle, 0, TMLevelStrongPullup, TMPrimeAfterNextByte), qint16(TMLevelStrongPullup));
    // The pull-up follows one byte: a block would put it after the wrong one.
    QCOMPARE(TMTouchBlock(handle, QByteArray(2, char(0xFF)), &read), qint16(-1));
    QCOMPARE(TMLastStatus(handle), OneWireAdapter::Status::Busy);
    QCOMPARE(TMTouchBlock(handle, QByteArray(1, char(0xFF)), &read), qint16(1));
    {
        // While the pull-up holds, reset and byte both fail with Busy, and each failure writes one
        // log line.
        LogCapture log;
        QVERIFY(TMTouchReset(handle) < 0);
        QVERIFY(TMTouchByte(handle, 0xFF) < 0);
        QCOMPARE(TMLastStatus(handle), OneWireAdapter::Status::Busy);
        QCOMPARE(log.lines().size(), 2);
    }
    QCOMPARE(TMWaitMs(handle, 5), qint16(1));
    // Returning to the normal level at once frees the line, so the next byte goes through and
    // reads back as 02h.
    QCOMPARE(TMOneWireLevel(handle, 0, TMLevelNormal, TMPrimeImmediate), qint16(TMLevelNormal));
    QCOMPARE(TMTouchByte(handle, 0x12), qint16(0x02));
    QCOMPARE(chip.received, QByteArray::fromHex("ff12"));
    QCOMPARE(chip.pullups, (QVector<bool>{true, false}));
}

QTEST_GUILESS_MAIN(TestOneWireLine)
#include "tst_OneWireLine.moc"
