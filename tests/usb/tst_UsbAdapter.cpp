#include "line/UsbSocketMessages.h"
#include "sim/Ds2490Emulator.h"
#include "sim/UsbSocketServer.h"
#include "tests/support/AdapterRigs.h"
#include "tests/support/LineReads.h"
#include "tests/support/ServedEmulator.h"
#include "tests/support/TestChip.h"
#include "usb/Ds2490Adapter.h"
#include "usb/SocketTransport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// The DS2490 backend's own protocol against its emulator: failed transfers on every endpoint,
// the short bulk-in rule, a device reset under a read, and whole-line reads byte for byte.
class TestUsbAdapter : public QObject
{
    Q_OBJECT

private slots:
    void builtInLineByteForByte();
    void overASocketByteForByte();
    void socketRefusesUnknownMessages();
    void failedTransferRecovers_data();
    void failedTransferRecovers();
    void shortBulkInFlushesTheBuffer();
    void deviceResetUnderARead_data();
    void deviceResetUnderARead();
    void abortedCommandRecovers();
    void waitsEndAtADeadline_data();
    void waitsEndAtADeadline();
    void heldPullupEndsBeforeABulkOut_data();
    void heldPullupEndsBeforeABulkOut();
    void unpluggedDuringAReadAndBack();

private:
    struct Rig
    {
        explicit Rig(unsigned modes = Ds2490Emulator::Prompt)
        {
            auto owned = std::make_unique<Ds2490Emulator>(bus, modes);
            emulator = owned.get();
            adapter = std::make_unique<Ds2490Adapter>(std::move(owned), QStringLiteral("emulator"));
            adapter->setTimeoutMs(timeoutMs);
        }
        static constexpr int timeoutMs = 50;
        std::shared_ptr<SimBus> bus = std::make_shared<SimBus>(AdapterRigs::start());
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

void TestUsbAdapter::overASocketByteForByte()
{
    QString error;
    const std::shared_ptr<SimLine> usbLine = SimScenario::fromJson(LineReads::builtInWithClock(), &error);
    const std::shared_ptr<SimLine> simLine = SimScenario::fromJson(LineReads::builtInWithClock(), &error);
    QVERIFY2(usbLine && simLine, qPrintable(error));
    QMap<QString, QByteArray> viaSocket;
    {
        ServedEmulator served(usbLine->sharedBus());
        QVERIFY(served.serving.joinable());
        std::unique_ptr<SocketTransport> transport = SocketTransport::open(served.path, &error);
        QVERIFY2(transport, qPrintable(error));
        auto adapter = std::make_shared<Ds2490Adapter>(std::move(transport), served.path);
        OneWireSession usb([&adapter] { return adapter; });
        viaSocket = LineReads::readAll(usb);
        QCOMPARE(served.emulator.violations(), QStringList());
    }
    QCOMPARE(viaSocket.size(), 5);
    OneWireSession simulated([&simLine] { return simLine; });
    QCOMPARE(viaSocket, LineReads::readAll(simulated));
}

void TestUsbAdapter::socketRefusesUnknownMessages()
{
    ServedEmulator served(std::make_shared<SimBus>(AdapterRigs::start()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, qPrintable(served.path), sizeof address.sun_path);
    QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    // A known request is answered; an unknown type closes the connection.
    UsbSocketMessages::Message answer;
    QVERIFY(UsbSocketMessages::write(fd, 'S', UsbSocketMessages::le16(32) + UsbSocketMessages::le16(10)));
    QCOMPARE(UsbSocketMessages::read(fd, 2000, &answer), 1);
    QCOMPARE(answer.type, 'D');
    QCOMPARE(answer.payload.size(), 16);
    QVERIFY(UsbSocketMessages::write(fd, 'X', QByteArray()));
    QCOMPARE(UsbSocketMessages::read(fd, 2000, &answer), -1);
    ::close(fd);

    // The next connection is served, and a closed one reads as an adapter gone.
    QString error;
    auto adapter = std::make_shared<Ds2490Adapter>(SocketTransport::open(served.path, &error), served.path);
    QVERIFY(adapter->setup());
    served.shutDown();
    QCOMPARE(adapter->reset(), OneWireAdapter::ResetResult::Failed);
    QCOMPARE(adapter->status(), OneWireAdapter::Status::AdapterGone);
}

void TestUsbAdapter::failedTransferRecovers_data()
{
    QTest::addColumn<int>("endpoint");
    QTest::addColumn<bool>("stall");
    const struct
    {
        const char* name;
        int endpoint;
    } endpoints[] = {{"control", 0},
                     {"interrupt in", UsbTransport::InterruptIn},
                     {"bulk out", UsbTransport::BulkOut},
                     {"bulk in", UsbTransport::BulkIn}};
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

    // A reset (control, interrupt in) and a block (bulk out, control, bulk in): the failed one
    // reports a timeout within a few transfer timeouts, never hangs.
    const bool failedOnce
        = rig.adapter->reset() == OneWireAdapter::ResetResult::Failed || rig.adapter->touchBlock(pattern()).isEmpty();
    QVERIFY(failedOnce);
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

void TestUsbAdapter::deviceResetUnderARead_data()
{
    QTest::addColumn<unsigned>("modes");
    QTest::newRow("enable flags with the pull-up at bit 0") << unsigned(Ds2490Emulator::Prompt);
    QTest::newRow("enable flags as written") << unsigned(Ds2490Emulator::EnableFlagsAsWritten);
}

void TestUsbAdapter::deviceResetUnderARead()
{
    QFETCH(unsigned, modes);
    Rig rig(modes);
    QVERIFY(rig.adapter->setup());
    QCOMPARE(rig.adapter->reset(), OneWireAdapter::ResetResult::NoPresence);
    rig.adapter->setSpeed(OneWireAdapter::Speed::Overdrive);
    QCOMPARE(rig.adapter->touchBlock(pattern()), pattern());

    // Reset by someone else: the modes are back at power-up, which the next status poll shows.
    rig.emulator->resetDevice();
    QVERIFY(!rig.emulator->overdrive());
    QCOMPARE(rig.adapter->reset(), OneWireAdapter::ResetResult::Failed);
    QCOMPARE(rig.adapter->status(), OneWireAdapter::Status::Timeout);
    QVERIFY(rig.emulator->overdrive());
    QCOMPARE(rig.adapter->touchBlock(pattern()), pattern());
}

void TestUsbAdapter::abortedCommandRecovers()
{
    // EP0F in the status: the command was dropped, the device is reset and set up again.
    Rig rig;
    QVERIFY(rig.adapter->setup());
    rig.adapter->setSpeed(OneWireAdapter::Speed::Overdrive);
    rig.emulator->abortNextCommand();
    QCOMPARE(rig.adapter->reset(), OneWireAdapter::ResetResult::Failed);
    QCOMPARE(rig.adapter->status(), OneWireAdapter::Status::Timeout);
    QCOMPARE(rig.adapter->reset(), OneWireAdapter::ResetResult::NoPresence);
    QCOMPARE(rig.adapter->touchBlock(pattern()), pattern());
    QVERIFY(rig.emulator->overdrive());
}

void TestUsbAdapter::waitsEndAtADeadline_data()
{
    QTest::addColumn<int>("longerMs");
    QTest::addColumn<bool>("done");
    QTest::newRow("longer than a hundred polls") << 300 << true;
    QTest::newRow("past the deadline") << 3000 << false;
}

void TestUsbAdapter::waitsEndAtADeadline()
{
    // A command that takes long on the line, while the line time runs beside the polls: waited
    // for up to the deadline on the emulator's clock, and only that long.
    QFETCH(int, longerMs);
    QFETCH(bool, done);
    Rig rig(Ds2490Emulator::LineTimeRuns);
    QVERIFY(rig.adapter->setup());
    rig.emulator->resetUsbTime();
    rig.emulator->lengthenNextCommand(longerMs);
    QCOMPARE(rig.adapter->touchBlock(pattern()).size(), done ? pattern().size() : 0);
    if (!done) {
        QCOMPARE(rig.adapter->status(), OneWireAdapter::Status::Timeout);
        QVERIFY(rig.emulator->usbTimeUs() < 1100 * 1000.0);
        QCOMPARE(rig.adapter->touchBlock(pattern()), pattern());
    }
    QCOMPARE(rig.emulator->violations(), QStringList());
}

void TestUsbAdapter::heldPullupEndsBeforeABulkOut_data()
{
    QTest::addColumn<unsigned>("modes");
    QTest::newRow("prompt") << unsigned(Ds2490Emulator::Prompt);
    QTest::newRow("line time runs, first halt lost") << unsigned(Ds2490Emulator::LineTimeRuns);
}

void TestUsbAdapter::heldPullupEndsBeforeABulkOut()
{
    // A block or a search right after a byte with the pull-up: the pull-up ends first.
    QFETCH(unsigned, modes);
    Rig rig(modes);
    TestChip* chip = new TestChip(rig.bus->clock(), 0x41, 0x77);
    rig.bus->addChip(std::unique_ptr<TestChip>(chip));
    QVERIFY(rig.adapter->setup());
    QCOMPARE(rig.adapter->reset(), OneWireAdapter::ResetResult::Presence);
    QCOMPARE(rig.adapter->touchByte(0xCC), 0xCC);
    rig.adapter->setStrongPullup(true);
    QCOMPARE(rig.adapter->touchByte(0x44), 0x04);
    QVERIFY(rig.emulator->pullupOn());
    QCOMPARE(rig.adapter->touchBlock(QByteArray::fromHex("ff")), QByteArray::fromHex("0f"));
    QVERIFY(!rig.emulator->pullupOn());
    rig.adapter->setStrongPullup(true);
    QCOMPARE(rig.adapter->touchByte(0x44), 0x04);
    OneWireAdapter::SearchState state;
    QVERIFY(rig.adapter->searchStep(state, false));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(state.rom.data()), 8), chip->rom());
    QCOMPARE(rig.emulator->violations(), QStringList());
}

void TestUsbAdapter::unpluggedDuringAReadAndBack()
{
    QString error;
    const std::shared_ptr<SimLine> line = SimScenario::fromJson(LineReads::builtInWithClock(), &error);
    QVERIFY2(line, qPrintable(error));
    auto owned = std::make_unique<Ds2490Emulator>(line->sharedBus());
    Ds2490Emulator& emulator = *owned;
    auto adapter = std::make_shared<Ds2490Adapter>(std::move(owned), QStringLiteral("emulator"));
    OneWireSession session([&adapter] { return adapter; });
    QVERIFY(session.poll());
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::AdapterFound);
    const int loggers = session.deviceCount();
    QVERIFY(loggers >= 5);

    // Pulled out in the middle of a read: the read ends, the first poll keeps the list...
    LineReads::Observer observer;
    observer.onChunk = [&emulator](int chunk) {
        if (chunk == 3)
            emulator.unplug();
    };
    QCOMPARE(DeviceLoader::load(session.device(0), observer).status, DeviceLoader::Status::MemoryFailed);
    QCOMPARE(adapter->status(), OneWireAdapter::Status::AdapterGone);
    session.poll();
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::LineShort);
    QCOMPARE(session.deviceCount(), loggers);
    // ...the next finds no adapter and clears it.
    session.poll();
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::NoAdapter);
    QCOMPARE(session.deviceCount(), 0);

    // Plugged in again, it is found at a later poll.
    emulator.plugIn();
    session.poll();
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::AdapterFound);
    QCOMPARE(session.deviceCount(), loggers);
}

QTEST_GUILESS_MAIN(TestUsbAdapter)
#include "tst_UsbAdapter.moc"
