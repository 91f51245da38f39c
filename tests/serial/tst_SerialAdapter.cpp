#include "onewire/DeviceLoader.h"
#include "onewire/OneWirePort.h"
#include "onewire/OneWireSession.h"
#include "onewire/PortChoice.h"
#include "onewire/RomCode.h"
#include "onewire/TabletDevice.h"
#include "serial/SerialPort.h"
#include "sim/SimIdChip.h"
#include "sim/SimPort.h"
#include "sim/SimScenario.h"
#include "tests/support/AdapterRigs.h"
#include "tests/support/LineReads.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestChip.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

/// kvm-sim-serial running in the background; its pseudo-terminal's path.
class EmulatorProcess
{
public:
    explicit EmulatorProcess(const QString& scenario = QString())
    {
        process.setProgram(QDir::current().filePath(QStringLiteral("kvm-sim-serial")));
        if (!scenario.isEmpty())
            process.setArguments({scenario});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (process.waitForReadyRead(10000))
            path = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~EmulatorProcess() { kill(); }
    void kill()
    {
        process.kill();
        process.waitForFinished();
    }

    QProcess process;
    QString path;
};

TabletDevice* deviceOfFamily(OneWireSession& session, quint16 family)
{
    for (int i = 0; i < session.deviceCount(); ++i)
        if (session.device(i)->rom.at(0) == family)
            return session.device(i);
    return nullptr;
}

bool logHas(const LogCapture& log, const QString& part)
{
    for (const QString& line : log.lines())
        if (line.contains(part))
            return true;
    return false;
}

using LineReads::builtInWithClock;
using LineReads::Observer;
using LineReads::readAll;

} // namespace

class TestSerialAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        OneWirePort::addBackend(SimPort::backend());
        OneWirePort::addBackend(SerialPort::backend());
    }
    void portTableMessages_data();
    void portTableMessages();
    void silentAndBusyPorts();
    void detectionFromAnyStateAndResynchronisation();
    void everyChipRevisionAnswersResets();
    void emulatorAnswersEveryBitAtOnce();
    void baudSwitchThroughALaggingBridge();
    void powerCycleWhereNoBreakArrives();
    void builtInLineByteForByte();
    void identifiedAdapterCountsAsFound();
    void ptyDetectionAndLiftedLogger();
    void ptyEmulatorKilledMidReadAndBack();
    void ptyEmulatorSilentMidRead();
    void portChoiceOverFakeSysfs();
};

void TestSerialAdapter::portTableMessages_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown prefix") << "usb:1"
                                    << "unknown port kind (known: serial, sim)";
    QTest::newRow("no device") << "serial:"
                               << "a serial port needs its device, for example serial:/dev/ttyUSB0";
    QTest::newRow("missing device file") << "serial:/nonexistent/ttyKV0"
                                         << "cannot open /nonexistent/ttyKV0: No such file or directory";
    QTest::newRow("not a terminal") << "serial:/dev/null"
                                    << "/dev/null is not a serial port";
}

void TestSerialAdapter::portTableMessages()
{
    QFETCH(QString, port);
    QFETCH(QString, message);
    LogCapture log;
    QString error;
    QVERIFY(!OneWirePort::open(port, &error));
    QCOMPARE(error, message);
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Warning: OneWirePort::open: %1 - %2").arg(port, message)});
}

void TestSerialAdapter::silentAndBusyPorts()
{
    // A terminal where nothing answers: no DS2480B.
    int master = -1;
    int slave = -1;
    char name[256] = {};
    QCOMPARE(openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    const QString path = QString::fromLocal8Bit(name);
    QString error;
    QVERIFY(!OneWirePort::open(QStringLiteral("serial:") + path, &error));
    QCOMPARE(error, QStringLiteral("no DS2480B adapter answers on %1 (adapter timeout)").arg(path));
    ::close(master);

    // A port another program holds is left alone.
    EmulatorProcess emulator;
    QVERIFY(!emulator.path.isEmpty());
    const std::shared_ptr<OneWireAdapter> first = OneWirePort::open(QStringLiteral("serial:") + emulator.path);
    QVERIFY(first);
    QVERIFY(!OneWirePort::open(QStringLiteral("serial:") + emulator.path, &error));
    QCOMPARE(error, QStringLiteral("%1 is in use by another program").arg(emulator.path));
}

void TestSerialAdapter::detectionFromAnyStateAndResynchronisation()
{
    auto bus = std::make_shared<SimBus>(AdapterRigs::start());
    auto channel = std::make_unique<EmulatorChannel>(bus);
    EmulatorChannel& wire = *channel;
    Ds2480bAdapter adapter(std::move(channel), QStringLiteral("emulator"));
    QVERIFY(adapter.detect());
    QCOMPARE(adapter.description(), QStringLiteral("DS2480B, emulator"));

    // Left in data mode with a pull-up armed by another program: detected all the same.
    wire.write(QByteArray::fromHex("e1e3ef"));
    QVERIFY(adapter.detect());
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::NoPresence);

    // An answer lost on the way: the exchange fails, and the adapter is found again for the next.
    wire.setBaud(19200);
    QCOMPARE(adapter.touchBit(true), -1);
    QCOMPARE(adapter.status(), OneWireAdapter::Status::Timeout);
    wire.setBaud(9600);
    QVERIFY(adapter.detect());
    QCOMPARE(adapter.touchBit(true), 1);
    QVERIFY(wire.emulator().violations().size() == 1); // the byte sent at the wrong rate

    wire.unplug();
    QVERIFY(!adapter.detect());
    QCOMPARE(adapter.status(), OneWireAdapter::Status::AdapterGone);
}

void TestSerialAdapter::everyChipRevisionAnswersResets()
{
    // Bits 4..2 of a reset answer are the chip revision: the presence in bits 1..0 decides.
    for (int revision : {0, 2, 3, 7}) {
        AdapterRig rig = AdapterRigs::ds2480b(std::make_shared<SimBus>(AdapterRigs::start()), revision);
        LogCapture log;
        QCOMPARE(rig.adapter->reset(), OneWireAdapter::ResetResult::NoPresence);
        rig.bus->addChip(std::make_unique<TestChip>(rig.bus->clock(), 0x21, 1));
        QCOMPARE(rig.adapter->reset(), OneWireAdapter::ResetResult::Presence);
        OneWireAdapter::SearchState state;
        QVERIFY(rig.adapter->searchStep(state, false));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(state.rom.data()), 8), rig.bus->chip(0).rom());
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Info: DS2480B chip revision %1 on emulator").arg(revision)});
    }
}

void TestSerialAdapter::emulatorAnswersEveryBitAtOnce()
{
    // Generic hosts send one bit command and wait for its answer, on an idle line, after a
    // reset and inside a selected chip's bytes alike.
    auto bus = std::make_shared<SimBus>(AdapterRigs::start());
    auto* chip = new TestChip(bus->clock(), 0x21, 1);
    bus->addChip(std::unique_ptr<TestChip>(chip));
    EmulatorChannel wire(bus);
    const auto exchange = [&wire](const char* hex) {
        wire.write(QByteArray::fromHex(hex));
        return wire.read(64, 0).toHex();
    };
    QCOMPARE(exchange("c1"), QByteArray()); // calibration
    QCOMPARE(exchange("91"), QByteArray("93"));
    QCOMPARE(exchange("c5"), QByteArray("cd"));
    QCOMPARE(exchange("95"), QByteArray("97"));
    // Skip ROM one slot at a time, then a write slot inside the chip's function byte.
    QCOMPARE(exchange("c5"), QByteArray("cd"));
    for (int bit = 0; bit < 8; ++bit) {
        const char* command = ((0xCC >> bit) & 1) ? "95" : "85";
        QCOMPARE(exchange(command), QByteArray(((0xCC >> bit) & 1) ? "97" : "84"));
    }
    QCOMPARE(exchange("85"), QByteArray("84"));
    QCOMPARE(exchange("95959595959595"), QByteArray("97979797979797"));
    QCOMPARE(chip->received, QByteArray::fromHex("fe"));
    // Eight slots in one write reach the chip as one byte and carry its answer.
    QCOMPARE(exchange("9595959595959595"), QByteArray("9797979794949494"));
    QCOMPARE(chip->received, QByteArray::fromHex("feff"));
    QCOMPARE(wire.emulator().violations(), QStringList());
}

void TestSerialAdapter::baudSwitchThroughALaggingBridge()
{
    // The bridge still holds the baud command for 3 ms after drain() returns: the host waits
    // before it switches its own rate, and drops the chip's answer sent at the new rate.
    auto bus = std::make_shared<SimBus>(AdapterRigs::start());
    bus->addChip(std::make_unique<TestChip>(bus->clock(), 0x21, 1));
    auto channel = std::make_unique<EmulatorChannel>(bus);
    EmulatorChannel& wire = *channel;
    wire.setBridgeLatencyMs(3);
    Ds2480bAdapter adapter(std::move(channel), QStringLiteral("emulator"));
    QVERIFY(adapter.detect());
    for (const auto speed : {OneWireAdapter::Speed::Overdrive, OneWireAdapter::Speed::Standard}) {
        adapter.setSpeed(speed);
        QCOMPARE(adapter.status(), OneWireAdapter::Status::Ok);
        QCOMPARE(wire.emulator().baud(), speed == OneWireAdapter::Speed::Overdrive ? 115200 : 9600);
        QCOMPARE(adapter.touchBit(true), 1);
    }
    QCOMPARE(wire.emulator().violations(), QStringList());
}

void TestSerialAdapter::powerCycleWhereNoBreakArrives()
{
    // A bridge that sends no break, and a chip another program left at 115200 bit/s: only the
    // chip's power-up brings it back to 9600 bit/s.
    auto bus = std::make_shared<SimBus>(AdapterRigs::start());
    auto channel = std::make_unique<EmulatorChannel>(bus);
    EmulatorChannel& wire = *channel;
    wire.write(QByteArray::fromHex("c177"));
    wire.setBaud(115200);
    QCOMPARE(wire.emulator().baud(), 115200);
    wire.setBreaksPass(false);
    Ds2480bAdapter adapter(std::move(channel), QStringLiteral("emulator"));
    QVERIFY(adapter.detect());
    QCOMPARE(wire.powerCycles(), 1);
    QCOMPARE(adapter.reset(), OneWireAdapter::ResetResult::NoPresence);
}

void TestSerialAdapter::builtInLineByteForByte()
{
    // Two copies of the built-in line on the same virtual clock: one read through the DS2480B
    // emulator, one through the simulated adapter. The waits are the same on both, so are the
    // memory images.
    QString error;
    const std::shared_ptr<SimLine> serialLine = SimScenario::fromJson(builtInWithClock(), &error);
    const std::shared_ptr<SimLine> simLine = SimScenario::fromJson(builtInWithClock(), &error);
    QVERIFY2(serialLine && simLine, qPrintable(error));
    const AdapterRig rig = AdapterRigs::ds2480b(serialLine->sharedBus());
    OneWireSession serial([&rig] { return rig.adapter; });
    OneWireSession simulated([&simLine] { return simLine; });
    const QMap<QString, QByteArray> viaSerial = readAll(serial);
    QCOMPARE(viaSerial.size(), 5);
    QCOMPARE(viaSerial, readAll(simulated));
    QCOMPARE(rig.violations(), QStringList());
    for (int i = 0; i < serialLine->bus().chipCount(); ++i)
        QCOMPARE(serialLine->bus().chip(i).violations(), QStringList());
}

void TestSerialAdapter::identifiedAdapterCountsAsFound()
{
    // A DS2480B carries no identification chip: its own answer identifies it.
    QString error;
    const std::shared_ptr<SimLine> line = SimScenario::fromJson(
        R"({ "clock": "2024-05-01T12:00:00Z", "adapter": { "idChip": false }, "loggers": [ { "model": "DS1921G", "serial": "2" } ] })",
        &error);
    QVERIFY2(line, qPrintable(error));
    AdapterRig rig = AdapterRigs::ds2480b(line->sharedBus());
    OneWireSession serial([&rig] { return rig.adapter; });
    QVERIFY(serial.poll());
    QCOMPARE(serial.adapterState(), OneWireSession::AdapterState::AdapterFound);
    QCOMPARE(serial.adapterSerial(), QStringLiteral("DS2480B, emulator"));
    QCOMPARE(serial.deviceCount(), 1);

    // With an identification chip on its line, the chip's ROM is shown.
    line->bus().addChip(std::make_unique<SimIdChip>(line->bus().clock(), 0x42));
    serial.poll();
    QVERIFY(serial.adapterSerial().endsWith(QLatin1String("00000000004281")));

    // The simulated adapter identifies nothing by itself.
    auto bare = std::make_shared<SimLine>(std::make_shared<SimBus>(AdapterRigs::start()));
    bare->bus().addChip(std::make_unique<SimIdChip>(bare->bus().clock(), 5, SimIdChip::serialNumberFamily));
    OneWireSession simulated([&bare] { return bare; });
    simulated.poll();
    QCOMPARE(simulated.adapterState(), OneWireSession::AdapterState::UnknownAdapter);
}

void TestSerialAdapter::ptyDetectionAndLiftedLogger()
{
    QTemporaryDir folder;
    const QString scenario = folder.filePath(QStringLiteral("line.json"));
    QFile file(scenario);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({ "adapter": { "serial": "000000000042" }, "loggers": [
        { "model": "DS1922L", "serial": "1", "faults": { "liftAfterBytes": 700 } },
        { "model": "DS1921G", "serial": "2" } ] })");
    file.close();
    EmulatorProcess emulator(scenario);
    QVERIFY(!emulator.path.isEmpty());

    qputenv("KVMORVANE_PORT", (QStringLiteral("serial:") + emulator.path).toUtf8());
    OneWireSession session;
    QVERIFY(session.poll());
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::AdapterFound);
    QCOMPARE(session.adapterDescription(), QStringLiteral("DS2480B, ") + emulator.path);
    QCOMPARE(session.deviceCount(), 2);

    LogCapture log;
    Observer observer;
    QCOMPARE(DeviceLoader::load(deviceOfFamily(session, 0x41), observer).status, DeviceLoader::Status::MemoryFailed);
    QVERIFY(logHas(log, QStringLiteral("no presence")));
    QVERIFY(session.poll());
    QCOMPARE(session.deviceCount(), 1);
    QCOMPARE(DeviceLoader::load(session.device(0), observer).status, DeviceLoader::Status::Done);
    qunsetenv("KVMORVANE_PORT");
}

void TestSerialAdapter::ptyEmulatorKilledMidReadAndBack()
{
    // The port is a link, as /dev/serial/by-id/ names are: the emulator comes back behind it.
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("ttyKV"));
    auto emulator = std::make_unique<EmulatorProcess>();
    QVERIFY(QFile::link(emulator->path, link));
    OneWireSession session([&link] { return OneWirePort::open(QStringLiteral("serial:") + link); });
    session.poll();
    QCOMPARE(session.deviceCount(), 5);

    LogCapture log;
    Observer observer;
    observer.onChunk = [&](int chunk) {
        if (chunk == 3)
            emulator->kill();
    };
    QCOMPARE(DeviceLoader::load(deviceOfFamily(session, 0x53), observer).status, DeviceLoader::Status::MemoryFailed);
    QVERIFY2(logHas(log, QStringLiteral("adapter gone")), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QVERIFY(!session.poll());
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::LineShort);
    QVERIFY(session.poll());
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::NoAdapter);
    QCOMPARE(session.deviceCount(), 0);

    emulator = std::make_unique<EmulatorProcess>();
    QVERIFY(QFile::remove(link) && QFile::link(emulator->path, link));
    QVERIFY(session.poll());
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::AdapterFound);
    QCOMPARE(session.deviceCount(), 5);
    QCOMPARE(DeviceLoader::load(deviceOfFamily(session, 0x21), observer).status, DeviceLoader::Status::Done);
}

void TestSerialAdapter::ptyEmulatorSilentMidRead()
{
    // The adapter stops answering while its port stays open: gone within a few seconds, no
    // retry waits for it, and the warning names the reason. Answering again, it is found.
    EmulatorProcess emulator;
    const QString port = QStringLiteral("serial:") + emulator.path;
    OneWireSession session([&port] { return OneWirePort::open(port); });
    session.poll();
    QCOMPARE(session.deviceCount(), 5);

    LogCapture log;
    Observer observer;
    QElapsedTimer silence;
    observer.onChunk = [&](int chunk) {
        if (chunk == 3) {
            ::kill(pid_t(emulator.process.processId()), SIGSTOP);
            silence.start();
        }
    };
    QCOMPARE(DeviceLoader::load(deviceOfFamily(session, 0x41), observer).status, DeviceLoader::Status::MemoryFailed);
    QVERIFY2(silence.elapsed() < 4000, qPrintable(QString::number(silence.elapsed())));
    QVERIFY(session.isAdapterGone());
    QVERIFY(logHas(log, QStringLiteral("failed; adapter gone")));
    // Every other logger fails at once.
    silence.restart();
    QVERIFY(DeviceLoader::load(deviceOfFamily(session, 0x21), observer).status != DeviceLoader::Status::Done);
    QVERIFY(silence.elapsed() < 500);

    ::kill(pid_t(emulator.process.processId()), SIGCONT);
    QVERIFY(!session.poll());
    // The session let the port go: the emulator works off what came meanwhile and powers off
    // (a pseudo-terminal carries no break that would reset it).
    QThread::msleep(300);
    session.poll();
    QVERIFY2(session.adapterState() == OneWireSession::AdapterState::AdapterFound,
             qPrintable(OneWirePort::openError(port)));
    QCOMPARE(DeviceLoader::load(deviceOfFamily(session, 0x41), observer).status, DeviceLoader::Status::Done);
}

void TestSerialAdapter::portChoiceOverFakeSysfs()
{
    // A fake /sys and /dev: an adapter on its own FTDI product ID (its node leads to the
    // emulator), a CH340 with a by-id name, a CP2102 without one, an unknown USB-serial chip
    // and a modem. The automatic choice opens the adapter only; the general-purpose chips are
    // offered, and opened when the user names one.
    QTemporaryDir root;
    const QString sys = root.filePath(QStringLiteral("sys"));
    const QString dev = root.filePath(QStringLiteral("dev"));
    const auto usbDevice = [&](const QString& tty, const QString& vendor, const QString& product) {
        const QString device = root.filePath(QStringLiteral("sys/devices/usb1/") + tty);
        QDir().mkpath(device + QStringLiteral("/") + tty);
        QFile v(device + QStringLiteral("/idVendor"));
        v.open(QIODevice::WriteOnly);
        v.write(vendor.toLatin1() + '\n');
        QFile p(device + QStringLiteral("/idProduct"));
        p.open(QIODevice::WriteOnly);
        p.write(product.toLatin1() + '\n');
        QDir().mkpath(sys + QStringLiteral("/class/tty/") + tty);
        QFile::link(device + QStringLiteral("/") + tty, sys + QStringLiteral("/class/tty/%1/device").arg(tty));
    };
    usbDevice(QStringLiteral("ttyUSB0"), QStringLiteral("1a86"), QStringLiteral("7523"));
    usbDevice(QStringLiteral("ttyUSB1"), QStringLiteral("10c4"), QStringLiteral("ea60"));
    usbDevice(QStringLiteral("ttyUSB2"), QStringLiteral("067b"), QStringLiteral("2303"));
    usbDevice(QStringLiteral("ttyUSB3"), QStringLiteral("0403"), QStringLiteral("ea90"));
    usbDevice(QStringLiteral("ttyACM0"), QStringLiteral("1bc7"), QStringLiteral("1201"));
    QDir().mkpath(dev + QStringLiteral("/serial/by-id"));
    const QString byId = dev + QStringLiteral("/serial/by-id/usb-1a86_USB_Serial-if00-port0");
    QFile::link(dev + QStringLiteral("/ttyUSB0"), byId);
    EmulatorProcess emulator;
    QVERIFY(QFile::link(emulator.path, dev + QStringLiteral("/ttyUSB3")));

    const QString adapter = QStringLiteral("serial:") + dev + QStringLiteral("/ttyUSB3");
    const QStringList bridges{QStringLiteral("serial:") + byId,
                              QStringLiteral("serial:") + dev + QStringLiteral("/ttyUSB1")};
    QCOMPARE(SerialPort::ports(SerialPort::PortKind::Adapter, sys, dev), QStringList{adapter});
    QCOMPARE(SerialPort::ports(SerialPort::PortKind::Bridge, sys, dev), bridges);

    OneWirePort::addBackend(SerialPort::backend(sys, dev));
    PortChoice::forgetProbes();
    qunsetenv("KVMORVANE_PORT");
    QCOMPARE(OneWirePort::offered(), bridges);
    LogCapture log;
    QCOMPARE(PortChoice::resolve(), adapter);
    QVERIFY(OneWirePort::open(adapter));
    // Nothing but the adapter was opened: no port of a general-purpose chip has a reason.
    for (const QString& port : bridges)
        QCOMPARE(OneWirePort::openError(port), QString());
    QCOMPARE(log.lines().filter(QStringLiteral("OneWirePort::open")), QStringList());

    // Named by the user, a bridge port is opened (and here found silent).
    qputenv("KVMORVANE_PORT", bridges.at(1).toUtf8());
    QCOMPARE(PortChoice::resolve(), bridges.at(1));
    QVERIFY(!OneWirePort::open(bridges.at(1)));
    QVERIFY(OneWirePort::openError(bridges.at(1)).startsWith(QLatin1String("cannot open")));
    qunsetenv("KVMORVANE_PORT");
    OneWirePort::addBackend(SerialPort::backend());
}

QTEST_GUILESS_MAIN(TestSerialAdapter)
#include "tst_SerialAdapter.moc"
