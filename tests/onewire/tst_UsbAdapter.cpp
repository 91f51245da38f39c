#include "onewire/usb/Ds2490Adapter.h"
#include "sim/Ds2490Emulator.h"
#include "tests/support/AdapterRigs.h"
#include "tests/support/LineReads.h"

#include <QtTest>

// The DS2490 backend's own protocol against its emulator: failed transfers on every endpoint,
// the short bulk-in rule, a device reset under a read, and whole-line reads byte for byte.
class TestUsbAdapter : public QObject
{
    Q_OBJECT

private slots:
    void builtInLineByteForByte();
    void failedTransferRecovers_data();
    void failedTransferRecovers();
    void shortBulkInFlushesTheBuffer();
    void deviceResetUnderARead();

private:
    struct Rig
    {
        Rig()
        {
            auto owned = std::make_unique<Ds2490Emulator>(std::make_shared<SimBus>(AdapterRigs::start()));
            emulator = owned.get();
            adapter = std::make_unique<Ds2490Adapter>(std::move(owned), QStringLiteral("emulator"));
            adapter->setTimeoutMs(timeoutMs);
        }
        static constexpr int timeoutMs = 50;
        Ds2490Emulator* emulator;
        std::unique_ptr<Ds2490Adapter> adapter;
    };
    /// A block on an empty line reads back what was written.
    static QByteArray pattern() { return QByteArray::fromHex("a55a00ffe3f0").repeated(20); }
};

void TestUsbAdapter::builtInLineByteForByte()
{
    QString error;
    const std::shared_ptr<SimLine> usbLine = SimScenario::fromJson(LineReads::builtInWithClock(), &error);
    const std::shared_ptr<SimLine> simLine = SimScenario::fromJson(LineReads::builtInWithClock(), &error);
    QVERIFY2(usbLine && simLine, qPrintable(error));
    const AdapterRig rig = AdapterRigs::ds2490(usbLine->sharedBus());
    OneWireSession usb([&rig] { return rig.adapter; });
    OneWireSession simulated([&simLine] { return simLine; });
    const QMap<QString, QByteArray> viaUsb = LineReads::readAll(usb);
    QCOMPARE(viaUsb.size(), 5);
    QCOMPARE(viaUsb, LineReads::readAll(simulated));
    QCOMPARE(rig.violations(), QStringList());
    for (int i = 0; i < usbLine->bus().chipCount(); ++i)
        QCOMPARE(usbLine->bus().chip(i).violations(), QStringList());
}

void TestUsbAdapter::failedTransferRecovers_data()
{
    QTest::addColumn<int>("endpoint");
    QTest::addColumn<bool>("stall");
    const struct
    {
        const char* name;
        int endpoint;
    } endpoints[] = {{"control", 0}, {"interrupt in", UsbTransport::InterruptIn},
                     {"bulk out", UsbTransport::BulkOut}, {"bulk in", UsbTransport::BulkIn}};
    for (const auto& endpoint : endpoints) {
        QTest::addRow("%s stalls", endpoint.name) << endpoint.endpoint << true;
        QTest::addRow("%s times out", endpoint.name) << endpoint.endpoint << false;
    }
}

void TestUsbAdapter::failedTransferRecovers()
{
    QFETCH(int, endpoint);
    QFETCH(bool, stall);
    Rig rig;
    QVERIFY(rig.adapter->setup());
    rig.adapter->setSpeed(OneWireAdapter::Speed::Overdrive);
    if (stall)
        rig.emulator->stallNext(quint8(endpoint));
    else
        rig.emulator->timeOutNext(quint8(endpoint));
    rig.emulator->resetUsbTime();

    // The failed block reports a timeout within a few transfer timeouts, never hangs.
    QVERIFY(rig.adapter->touchBlock(pattern()).isEmpty());
    QCOMPARE(rig.adapter->status(), OneWireAdapter::Status::Timeout);
    QVERIFY(rig.emulator->usbTimeUs() < 4 * Rig::timeoutMs * 1000.0);

    // Halt cleared, device reset and modes applied again: the next block works in overdrive.
    QCOMPARE(rig.adapter->touchBlock(pattern()), pattern());
    QVERIFY(rig.emulator->overdrive());
    QCOMPARE(rig.emulator->violations(), QStringList());
}

void TestUsbAdapter::shortBulkInFlushesTheBuffer()
{
    Ds2490Emulator chip(std::make_shared<SimBus>(AdapterRigs::start()));
    QByteArray data;
    QCOMPARE(chip.bulkOut(QByteArray::fromHex("0102ff"), 50), UsbTransport::Result::Done);
    QCOMPARE(chip.control(0x01, 0x0075, 3, 50), UsbTransport::Result::Done);
    QCOMPARE(chip.interruptIn(32, 50, &data), UsbTransport::Result::Done);
    QCOMPARE(int(data[13]), 3);
    QCOMPARE(chip.bulkIn(2, 50, &data), UsbTransport::Result::Stall);
    QCOMPARE(chip.interruptIn(32, 50, &data), UsbTransport::Result::Done);
    QCOMPARE(int(data[13]), 0);
    // Nothing waiting: the read ends at its timeout with nothing.
    QCOMPARE(chip.bulkIn(64, 50, &data), UsbTransport::Result::Timeout);
    QVERIFY(data.isEmpty());
}

void TestUsbAdapter::deviceResetUnderARead()
{
    Rig rig;
    QVERIFY(rig.adapter->setup());
    rig.adapter->setSpeed(OneWireAdapter::Speed::Overdrive);
    QCOMPARE(rig.adapter->touchBlock(pattern()), pattern());

    // Reset by someone else: the modes are back at power-up, which the status shows.
    rig.emulator->resetDevice();
    QVERIFY(!rig.emulator->overdrive());
    QVERIFY(rig.adapter->touchBlock(pattern()).isEmpty());
    QCOMPARE(rig.adapter->status(), OneWireAdapter::Status::Timeout);
    QVERIFY(rig.emulator->overdrive());
    QCOMPARE(rig.adapter->touchBlock(pattern()), pattern());
}

QTEST_GUILESS_MAIN(TestUsbAdapter)
#include "tst_UsbAdapter.moc"
