/*
 * Tests the factory that maps a ROM's family byte to a device model. A static registrar maps
 * family 0x7A to TestDevice before any test runs; create builds it from an 8-byte ROM, while
 * wrong-length ROMs are refused with a warning and adapter or unknown families without one,
 * through both create overloads. A second registration for a taken family is warned about and
 * leaves the first model in place.
 */
#include "onewire/TabletDeviceFactory.h"
#include "sim/SimRom.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestDevice.h"

#include <QtTest>

#include <memory>

namespace {
constexpr quint8 testFamily = 0x7A;
// Registered during static initialization, before any test slot runs.
RegisterTabletDeviceFactory<TestDevice> registerTestDevice(testFamily);

/// A second model claiming the same family: must never be used.
class OtherDevice : public TestDevice
{
public:
    using TestDevice::TestDevice;
    // Would build a model named Other, so any device reporting that name shows the second
    // registration took effect.
    static TabletDevice* create(const RomCode& rom, OneWireSession* session) { return new OtherDevice(rom, session); }
    static TabletDevice* create(const RomCode&, const QByteArray&) { return nullptr; }
    QString modelName() const override { return QStringLiteral("Other"); }
};

// ROM with the given family and serial 0x123456.
RomCode romOf(quint8 family)
{
    return Rom::fromBytes(SimRom::make(family, 0x123456));
}
} // namespace

class TestTabletDeviceFactory : public QObject
{
    Q_OBJECT

private slots:
    void createsTheRegisteredModel();
    void refusals_data();
    void refusals();
    void secondRegistrationIsIgnored();
};

void TestTabletDeviceFactory::createsTheRegisteredModel()
{
    std::unique_ptr<TabletDevice> device(TabletDeviceFactory::create(romOf(testFamily), nullptr));
    QVERIFY(device);
    QCOMPARE(device->modelName(), QStringLiteral("Test device"));
    QCOMPARE(device->rom, romOf(testFamily));
    QVERIFY(TabletDeviceFactory::families().contains(testFamily));
}

void TestTabletDeviceFactory::refusals_data()
{
    QTest::addColumn<RomCode>("rom");
    QTest::addColumn<QStringList>("log");
    const QStringList sizeWarning{QStringLiteral("Warning: TabletDeviceFactory::create: rom.size() != 8;")};
    // Seven or nine words are refused with the size warning; an adapter family or an unregistered
    // one is refused silently.
    QTest::newRow("seven words") << romOf(testFamily).mid(0, 7) << sizeWarning;
    QTest::newRow("nine words") << romOf(testFamily) + RomCode{0} << sizeWarning;
    QTest::newRow("adapter chip") << romOf(0x81) << QStringList();
    QTest::newRow("unknown family") << romOf(0x28) << QStringList();
}

void TestTabletDeviceFactory::refusals()
{
    QFETCH(RomCode, rom);
    QFETCH(QStringList, log);
    LogCapture capture;
    QCOMPARE(TabletDeviceFactory::create(rom, nullptr), nullptr);
    QCOMPARE(TabletDeviceFactory::create(rom, QByteArray(64, '\0')), nullptr);
    // Twice the expected lines because both create overloads log the same warning.
    QCOMPARE(capture.lines(), log + log);
}

void TestTabletDeviceFactory::secondRegistrationIsIgnored()
{
    LogCapture log;
    // Static, so the registration happens once even if the slot is run again; the existing family
    // keeps TestDevice.
    static RegisterTabletDeviceFactory<OtherDevice> registerOther(testFamily);
    QCOMPARE(log.lines(),
             QStringList{QStringLiteral("Warning: TabletDeviceFactory::addFactory: familyID already exists;")});
    std::unique_ptr<TabletDevice> device(TabletDeviceFactory::create(romOf(testFamily), nullptr));
    QCOMPARE(device->modelName(), QStringLiteral("Test device"));
}

QTEST_GUILESS_MAIN(TestTabletDeviceFactory)
#include "tst_TabletDeviceFactory.moc"
