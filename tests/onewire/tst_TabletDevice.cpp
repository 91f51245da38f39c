/*
 * Exercises TabletDevice through TestDevice on simulated lines with a virtual clock. select and
 * reselect are checked for each failure and its logged warning, selectRetry for its timing, and
 * byte exchange for the strong pull-up rule and overdrive. The remaining cases cover the static
 * helpers: password bytes, ROM text order, the blank check, Range construction and per-channel
 * statistics. Tests that need a line build a SimTestLine and attach TestChip loggers to it; the
 * shared TestSettings object carries the display setting the ROM string reads.
 */
#include "onewire/OneWireSession.h"
#include "onewire/TMDriver.h"
#include "onewire/TabletDeviceFactory.h"
#include "sim/SimIdChip.h"
#include "sim/SimLine.h"
#include "sim/SimRom.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimTestLine.h"
#include "tests/support/TestChip.h"
#include "tests/support/TestDevice.h"
#include "tests/support/TestSettings.h"

#include <QtTest>

#include <cmath>

namespace {

// What the lower layers read in this test.
TestSettings settings;

} // namespace

namespace {
// Family code given to every TestChip and simulated ROM in these tests.
constexpr quint8 testFamily = 0x7A;

/// A standard-speed line whose search leaves no device selected, as an adapter's search-only
/// command may.
class ReleasingSearchLine : public SimLine
{
public:
    using SimLine::SimLine;
    bool supportsOverdrive() const override { return false; }
    // Resetting the bus after each step leaves no chip selected, so a later select has to address
    // the chip by its ROM itself.
    bool searchStep(SearchState& state, bool alarmOnly) override
    {
        const bool found = SimLine::searchStep(state, alarmOnly);
        bus().reset(false);
        return found;
    }
};

// Expected whenever the addressed chip gives no presence.
const QString strongAccessFail = QStringLiteral("Warning: TabletDevice::select: StrongAccess fail; no presence");
} // namespace

class TestTabletDevice : public QObject
{
    Q_OBJECT

private slots:
    void selectFailures();
    void selectMatchesTheCheckedRom();
    void selectRetryWaitsOnTheVirtualClock();
    void selectRetryFindsALoggerTouchedAgain();
    void reselect();
    void bytesAndStrongPullup();
    void overdriveSelectKeepsTheChipInOverdrive();
    void waitMsAdvancesTheVirtualClock();
    void passwordBytes_data();
    void passwordBytes();
    void romStringFollowsTheSetting();
    void isBlank();
    void rangeWithoutConversionIsReported();
    void statistics_data();
    void statistics();
};

// Each case fails for its own reason, checked in order: no session, a session never opened, a ROM
// one byte short, and a chip not on the line.
void TestTabletDevice::selectFailures()
{
    LogCapture log;
    TestDevice orphan(Rom::fromBytes(SimRom::make(testFamily, 1)), nullptr);
    QVERIFY(!orphan.select());
    QVERIFY(!orphan.reselect());
    QCOMPARE(log.lines(),
             QStringList({QStringLiteral("Warning: TabletDevice::select: session nullptr;"),
                          QStringLiteral("Warning: TabletDevice::reselect: session nullptr;")}));

    OneWireSession closed;
    TestDevice unopened(Rom::fromBytes(SimRom::make(testFamily, 1)), &closed);
    log.clear();
    QVERIFY(!unopened.select());
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Warning: TabletDevice::select: session invalid;")});

    SimTestLine test;
    // Seven bytes: rejected before any presence check.
    TestDevice shortRom(Rom::fromBytes(SimRom::make(testFamily, 1).left(7)), &test.session());
    log.clear();
    QVERIFY(!shortRom.select());
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Warning: TabletDevice::select: write self ROM fail;")});

    TestDevice absent(Rom::fromBytes(SimRom::make(testFamily, 1)), &test.session());
    log.clear();
    QVERIFY(!absent.select());
    QCOMPARE(log.lines(), QStringList{strongAccessFail});
}

void TestTabletDevice::selectMatchesTheCheckedRom()
{
    // The function bytes after select() reach the logger though the search released it, and a
    // lifted logger fails the access.
    auto line = std::make_shared<ReleasingSearchLine>(std::make_shared<SimBus>(SimTestLine::defaultStart()));
    // An adapter ID chip shares the line, so the search finds more than the logger.
    line->bus().addChip(std::make_unique<SimIdChip>(line->bus().clock(), 0x99, SimIdChip::adapterFamily));
    auto owned = std::make_unique<TestChip>(line->bus().clock(), testFamily, 1);
    TestChip& chip = *owned;
    // The index is kept to lift the chip later.
    const int index = line->bus().addChip(std::move(owned));
    // The first poll opens the line through the lambda and finds the adapter.
    OneWireSession session([line] { return line; });
    session.poll();
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::AdapterFound);
    TestDevice device(Rom::fromBytes(chip.rom()), &session);
    QVERIFY(device.select());
    quint8 read = 0;
    QVERIFY(device.touchByte(0x5A, read));
    // The byte reached the logger even though the search released it.
    QCOMPARE(chip.received, QByteArray::fromHex("5a"));

    // Lifting the chip off the line makes the next select get no presence.
    line->bus().lift(index);
    LogCapture log;
    QVERIFY(!device.select());
    QCOMPARE(log.lines(), QStringList{strongAccessFail});
}

// An absent chip makes selectRetry try 8 times, one warning each, over 800 ms of virtual time,
// that is 100 ms per attempt, without real waiting.
void TestTabletDevice::selectRetryWaitsOnTheVirtualClock()
{
    SimTestLine test;
    TestDevice absent(Rom::fromBytes(SimRom::make(testFamily, 1)), &test.session());
    const qint64 start = test.clock().nowMs();
    LogCapture log;
    QVERIFY(!absent.selectRetry());
    QCOMPARE(log.lines(), QStringList(QVector<QString>(8, strongAccessFail).toList()));
    QCOMPARE(test.clock().nowMs() - start, qint64(800));
}

// The chip returns at 250 ms; with attempts 100 ms apart the first to find it is the one at 300
// ms.
void TestTabletDevice::selectRetryFindsALoggerTouchedAgain()
{
    SimTestLine test;
    const int chip = test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1));
    test.line().bus().lift(chip);
    test.line().bus().touchAt(chip, test.clock().now().addMSecs(250));
    TestDevice device(Rom::fromBytes(SimRom::make(testFamily, 1)), &test.session());
    const qint64 start = test.clock().nowMs();
    QVERIFY(device.selectRetry());
    QCOMPARE(test.clock().nowMs() - start, qint64(300));
}

// After select, reselect keeps the same chip addressed, so the next byte reaches it; once lifted,
// reselect's reset finds no presence.
void TestTabletDevice::reselect()
{
    SimTestLine test;
    const int chip = test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1));
    TestDevice device(Rom::fromBytes(SimRom::make(testFamily, 1)), &test.session());
    QVERIFY(device.select());
    QVERIFY(device.reselect());
    QVERIFY(device.writeByte(0xA5));
    QCOMPARE(static_cast<TestChip&>(test.line().bus().chip(chip)).received, QByteArray(1, char(0xA5)));

    test.line().bus().lift(chip);
    LogCapture log;
    QVERIFY(!device.reselect());
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Warning: TabletDevice::reselect: reset fail; no presence")});
}

// TestChip answers 0x3C with 0x0C; the byte written under strong pull-up is recorded with its
// pull-up flag.
void TestTabletDevice::bytesAndStrongPullup()
{
    SimTestLine test;
    auto& chip = static_cast<TestChip&>(
        test.line().bus().chip(test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1))));
    TestDevice device(Rom::fromBytes(SimRom::make(testFamily, 1)), &test.session());
    QVERIFY(device.select());
    quint8 answer = 0;
    QVERIFY(device.touchByte(0x3C, answer));
    QCOMPARE(answer, quint8(0x0C));
    QVERIFY(device.setStrongPullup(TMLevelStrongPullup));
    QVERIFY(device.writeByte(0x44));
    // While the pull-up powers the chip nothing else may reach the line.
    QVERIFY(!device.writeByte(0xFF));
    QVERIFY(device.setStrongPullup(TMLevelNormal));
    QVERIFY(device.writeByte(0xFF));
    QCOMPARE(chip.received, QByteArray::fromHex("3C44FF"));
    // One flag per received byte: only 0x44 went out under pull-up.
    QCOMPARE(chip.pullups, QVector<bool>({false, true, false}));
}

// SimTestLine's session starts in overdrive, and neither select nor reselect drops the line back
// to standard speed.
void TestTabletDevice::overdriveSelectKeepsTheChipInOverdrive()
{
    SimTestLine test;
    test.addChip(std::make_unique<TestChip>(test.clock(), testFamily, 1));
    TestDevice device(Rom::fromBytes(SimRom::make(testFamily, 1)), &test.session());
    QVERIFY(test.session().state.overdrive);
    QVERIFY(device.select());
    QCOMPARE(test.line().speed(), OneWireAdapter::Speed::Overdrive);
    QVERIFY(device.reselect());
    QCOMPARE(test.line().speed(), OneWireAdapter::Speed::Overdrive);
}

// The wait moves the virtual clock by exactly the requested time.
void TestTabletDevice::waitMsAdvancesTheVirtualClock()
{
    SimTestLine test;
    TestDevice device(Rom::fromBytes(SimRom::make(testFamily, 1)), &test.session());
    const qint64 start = test.clock().nowMs();
    device.waitMs(1500);
    QCOMPARE(test.clock().nowMs() - start, qint64(1500));
}

// Passwords become 8 bytes: empty gives all 0xFF, shorter text is zero-padded, longer text is cut
// to 8, and Cyrillic uses one byte per character.
void TestTabletDevice::passwordBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray(8, char(0xFF));
    QTest::newRow("short") << QStringLiteral("abc") << QByteArray("abc\0\0\0\0\0", 8);
    QTest::newRow("ten characters") << QStringLiteral("0123456789") << QByteArray("01234567");
    QTest::newRow("Cyrillic") << QStringLiteral("пароль") << QByteArray::fromHex("EFE0F0EEEBFC0000");
}

void TestTabletDevice::passwordBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(TabletDevice::passwordBytes(text), bytes);
}

// With the family shown the bytes come out reversed, D6 first; otherwise in stored order, 21
// first.
void TestTabletDevice::romStringFollowsTheSetting()
{
    TestDevice device(Rom::fromBytes(QByteArray::fromHex("212BC5FB00203BD6")), nullptr);
    settings.showsFamily = true;
    QCOMPARE(device.romString(), QStringLiteral("D63B2000FBC52B21"));
    settings.showsFamily = false;
    QCOMPARE(device.romString(), QStringLiteral("212BC5FB00203BD6"));
}

// Empty or all 0xFF counts as blank; a single other byte does not.
void TestTabletDevice::isBlank()
{
    QVERIFY(TabletDevice::isBlank(QByteArray()));
    QVERIFY(TabletDevice::isBlank(QByteArray(32, char(0xFF))));
    QVERIFY(!TabletDevice::isBlank(QByteArray(31, char(0xFF)) + '\xFE'));
}

// A Range missing its raw-to-value conversion logs a ProgError yet keeps its limits; a complete
// one logs nothing, and TestDevice's temperature range has max 0.
void TestTabletDevice::rangeWithoutConversionIsReported()
{
    LogCapture log;
    const TabletDevice::Range range(
        nullptr, [](double v) { return int(v); }, -40, 85, 0.5, true, 0, 255, 0);
    QCOMPARE(range.max, 85.0);
    QCOMPARE(log.lines(), QStringList{QStringLiteral("ProgError: TabletDevice::Range: func_convert is nullptr")});
    log.clear();
    const TabletDevice::Range complete([](int raw) { return raw / 2.0; }, [](double v) { return int(v * 2); }, -40, 85,
                                       0.5, true, 0, 255, 0);
    QVERIFY(log.lines().isEmpty());
    QCOMPARE(TestDevice(RomCode(), nullptr).temperatureRange().max, 0.0);
}

// Separate runs: -1 and -2 form one low run of 2 and -3 one of 1, giving 2 violations, longest 2,
// total 3; 11, 12, 13 form one high run of 3, and the sum 45 over 9 values averages 5. Run lengths
// never exceed one less than the count of values: four zeros give 3, a lone alarm value gives 0.
void TestTabletDevice::statistics_data()
{
    // Thresholds low 0, high 10; the run and violation columns are: low violations, longest
    // low run, total low run, then the same for high.
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("average");
    QTest::addColumn<QVector<int>>("runs");
    QTest::newRow("no values") << QVector<double>() << 0.0 << 0.0 << 0.0 << QVector<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("one value") << QVector<double>{5} << 5.0 << 5.0 << 5.0 << QVector<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("one value in alarm, capped")
        << QVector<double>{12} << 12.0 << 12.0 << 12.0 << QVector<int>{0, 0, 0, 1, 0, 0};
    QTest::newRow("all at the low threshold")
        << QVector<double>{0, 0, 0, 0} << 0.0 << 0.0 << 0.0 << QVector<int>{1, 3, 3, 0, 0, 0};
    QTest::newRow("thresholds are inclusive")
        << QVector<double>{0, 5, 10} << 0.0 << 10.0 << 5.0 << QVector<int>{1, 1, 1, 1, 1, 1};
    QTest::newRow("separate runs") << QVector<double>{-1, -2, 5, -3, 5, 11, 12, 13, 5} << -3.0 << 13.0 << 45.0 / 9
                                   << QVector<int>{2, 2, 3, 1, 3, 3};
    QTest::newRow("run to the end") << QVector<double>{5, 11, 12} << 5.0 << 12.0 << 28.0 / 3
                                    << QVector<int>{0, 0, 0, 1, 2, 2};
}

void TestTabletDevice::statistics()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, average);
    QFETCH(QVector<int>, runs);

    TabletDevice::Channel channel;
    channel.values = values;
    channel.lowThreshold = 0;
    channel.highThreshold = 10;
    // Non-zero stale values prove the computation overwrites the counters rather than adding to
    // them.
    channel.lowViolations = channel.longestHighRun = 99; // stale values are cleared
    TabletDevice::computeStatistics(channel);
    QCOMPARE(channel.minimum, minimum);
    QCOMPARE(channel.maximum, maximum);
    // Compared with a tolerance because averages such as 28/3 are not exact in floating point.
    QVERIFY(std::abs(channel.average - average) < 1e-9);
    QCOMPARE(QVector<int>({channel.lowViolations, channel.longestLowRun, channel.totalLowRun, channel.highViolations,
                           channel.longestHighRun, channel.totalHighRun}),
             runs);
}

QTEST_GUILESS_MAIN(TestTabletDevice)
#include "tst_TabletDevice.moc"
