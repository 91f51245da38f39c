#include "onewire/OneWireSession.h"
#include "sim/SimRom.h"
#include "onewire/OneWirePort.h"
#include "sim/SimPort.h"
#include "sim/SimScenario.h"
#include "tests/support/LogCapture.h"

#include <QtTest>

namespace {

std::shared_ptr<SimLine> lineFrom(const char* json, QString* error = nullptr)
{
    QString ignored;
    return SimScenario::fromJson(QByteArray(json), error ? error : &ignored);
}

} // namespace

class TestSimScenario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OneWirePort::addBackend(SimPort::backend()); }
    void lineWithAdapterAndLoggers();
    void adapterFaults();
    void loggerFaults();
    void badScenarios_data();
    void badScenarios();
    void valueHelpers();
    void builtInLineThroughThePort();
    void scenarioFileThroughThePort();
};

void TestSimScenario::lineWithAdapterAndLoggers()
{
    const auto line = lineFrom(R"({
        "clock": "2024-03-01T08:30:00Z",
        "adapter": { "serial": "00000A1B2C3D" },
        "loggers": [ { "model": "DS2401", "serial": "3B2000FBC52B" } ]
    })");
    QVERIFY(line);
    QVERIFY(line->bus().clock().isVirtual());
    QCOMPARE(line->bus().clock().now(), QDateTime(QDate(2024, 3, 1), QTime(8, 30), Qt::UTC));
    QCOMPARE(line->bus().chipCount(), 2);
    QCOMPARE(line->bus().chip(0).rom(), SimRom::make(0x81, 0x0A1B2C3D));
    QCOMPARE(line->bus().chip(1).rom(), QByteArray::fromHex("012BC5FB00203B") + char(SimRom::make(0x01, 0x3B2000FBC52B).at(7)));

    const auto computerClock = lineFrom(R"({ "loggers": [] })");
    QVERIFY(computerClock);
    QVERIFY(!computerClock->bus().clock().isVirtual());
    QCOMPARE(computerClock->bus().chipCount(), 1);
}

void TestSimScenario::adapterFaults()
{
    const auto noIdChip = lineFrom(R"({ "adapter": { "idChip": false } })");
    QCOMPARE(noIdChip->bus().chipCount(), 0);

    const auto silent = lineFrom(R"({ "adapter": { "answersSetup": false } })");
    QVERIFY(!silent->setup());

    QVERIFY(!lineFrom(R"({ "adapter": { "overdrive": false } })")->supportsOverdrive());

    const auto shorted = lineFrom(R"({ "adapter": { "shorted": true } })");
    QVERIFY(shorted->setup());
    QCOMPARE(shorted->reset(), OneWireAdapter::ResetResult::Short);

    QString error;
    QVERIFY(!lineFrom(R"({ "adapter": { "missing": true } })", &error));
    QCOMPARE(error, QStringLiteral("the adapter is missing"));
}

void TestSimScenario::loggerFaults()
{
    const auto line = lineFrom(R"({
        "clock": "2024-03-01T08:30:00Z",
        "adapter": { "idChip": false },
        "loggers": [
            { "model": "DS2401", "serial": "1", "faults": { "liftAfterBytes": 1 } },
            { "model": "DS2401", "serial": "2", "faults": { "lifted": true, "touchAt": 60 } },
            { "model": "DS2401", "serial": "3", "faults": { "liftAt": "2024-03-01T08:31:00Z" } },
            { "model": "DS2401", "serial": "4", "faults": { "badRomOnce": true } }
        ]
    })");
    QVERIFY(line);
    QVERIFY(line->bus().isTouched(0));
    QVERIFY(!line->bus().isTouched(1));
    line->reset();
    line->touchBlock(QByteArray::fromHex("CCFFFF"));
    QVERIFY(!line->bus().isTouched(0));

    line->wait(60000);
    QVERIFY(line->bus().isTouched(1));
    QVERIFY(!line->bus().isTouched(2));

    // The first search reads serial 4 with a wrong CRC, the second one right.
    OneWireAdapter::SearchState state;
    QVERIFY(line->searchStep(state, false));
    const QByteArray first(reinterpret_cast<const char*>(state.rom.data()), 8);
    QVERIFY(first.startsWith(SimRom::make(0x01, 4).left(7)));
    QVERIFY(first != SimRom::make(0x01, 4));
    state = OneWireAdapter::SearchState();
    QVERIFY(line->searchStep(state, false));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(state.rom.data()), 8), SimRom::make(0x01, 4));
}

void TestSimScenario::badScenarios_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << QByteArray("{ loggers") << QString();
    QTest::newRow("not an object") << QByteArray("[]") << QStringLiteral("not a JSON object");
    QTest::newRow("bad clock") << QByteArray(R"({ "clock": "yesterday" })") << QStringLiteral("bad \"clock\"");
    QTest::newRow("unknown model") << QByteArray(R"({ "loggers": [ { "model": "DS9999", "serial": "1" } ] })")
                                   << QStringLiteral("unknown logger model \"DS9999\"");
    QTest::newRow("bad serial") << QByteArray(R"({ "loggers": [ { "model": "DS2401", "serial": "12345678901234" } ] })")
                                << QStringLiteral("DS2401: bad serial \"12345678901234\"");
    QTest::newRow("bad adapter serial") << QByteArray(R"({ "adapter": { "serial": "xyz" } })")
                                        << QStringLiteral("adapter: bad serial \"xyz\"");
    QTest::newRow("bad fault time") << QByteArray(R"({ "loggers": [ { "model": "DS2401", "serial": "1", "faults": { "liftAt": "soon" } } ] })")
                                    << QStringLiteral("bad time in \"liftAt\"");
    // A misspelt mission key is refused by every family rather than silently ignored.
    for (const char* model : {"DS1921G", "DS1922L", "DS1925"})
        QTest::newRow(qPrintable(QStringLiteral("unknown mission key, %1").arg(QLatin1String(model))))
            << QByteArray(R"({ "loggers": [ { "model": ")" + QByteArray(model)
                          + R"(", "serial": "1", "mission": { "started": -60, "highResolution": true } } ] })")
            << QStringLiteral("%1 1: mission: unknown key \"highResolution\"").arg(QLatin1String(model));
}

void TestSimScenario::badScenarios()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString reported;
    QVERIFY(!SimScenario::fromJson(json, &reported));
    QVERIFY(!reported.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(reported, error);
}

void TestSimScenario::valueHelpers()
{
    QByteArray bytes;
    QVERIFY(SimScenario::parseHexBytes(QStringLiteral("00 1f A5"), &bytes));
    QCOMPARE(bytes, QByteArray::fromHex("001FA5"));
    QVERIFY(!SimScenario::parseHexBytes(QStringLiteral("0 1 2"), &bytes));
    QVERIFY(!SimScenario::parseHexBytes(QStringLiteral("zz"), &bytes));

    QMap<int, QByteArray> overrides;
    QString error;
    QVERIFY(SimScenario::memoryOverrides(QJsonDocument::fromJson(R"({ "memory": { "0x0220": "41 42", "16": "FF" } })").object(),
                                         &overrides, &error));
    QCOMPARE(overrides.value(0x220), QByteArray("AB"));
    QCOMPARE(overrides.value(16), QByteArray(1, char(0xFF)));
    QVERIFY(!SimScenario::memoryOverrides(QJsonDocument::fromJson(R"({ "memory": { "here": "00" } })").object(), &overrides, &error));

    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    QCOMPARE(SimScenario::parseTime(QJsonValue(90), start), start.addSecs(90));
    QCOMPARE(SimScenario::parseTime(QJsonValue(QStringLiteral("2024-01-02T00:00:00Z")), start), start.addDays(1));
    QVERIFY(!SimScenario::parseTime(QJsonValue(QStringLiteral("later")), start).isValid());
}

void TestSimScenario::builtInLineThroughThePort()
{
    qputenv("KVMORVANE_PORT", "sim");
    OneWireSession session;
    session.poll();
    QCOMPARE(session.adapterState(), int(OneWireSession::AdapterFound));
    QVERIFY(session.adapterDescription().contains(QStringLiteral("Симулятор")));
    qunsetenv("KVMORVANE_PORT");
}

void TestSimScenario::scenarioFileThroughThePort()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("line.json"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(R"({ "adapter": { "serial": "000000000042" }, "loggers": [ { "model": "DS2401", "serial": "5" } ] })");
    out.close();

    qputenv("KVMORVANE_PORT", ("sim:" + file).toUtf8());
    OneWireSession session;
    session.poll();
    QCOMPARE(session.adapterState(), int(OneWireSession::AdapterFound));
    QVERIFY(session.adapterSerial().endsWith(QLatin1String("00000000004281")));
    QCOMPARE(session.deviceCount(), 0); // a serial number chip is no logger
    qunsetenv("KVMORVANE_PORT");

    LogCapture log;
    qputenv("KVMORVANE_PORT", "serial:/dev/ttyUSB0");
    OneWireSession unsupported;
    unsupported.poll();
    QCOMPARE(unsupported.adapterState(), int(OneWireSession::NoAdapter));
    QCOMPARE(log.lines(), QStringList{QStringLiteral("Warning: TMReadDefaultPort: port not supported: serial:/dev/ttyUSB0")});
    qunsetenv("KVMORVANE_PORT");
}

QTEST_GUILESS_MAIN(TestSimScenario)
#include "tst_SimScenario.moc"
