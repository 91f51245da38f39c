/*
 * Checks that JSON scenarios build simulated 1-Wire lines, and that bad scenarios fail with a
 * message naming the field and the reason. Scenarios go through SimScenario::fromJson. The
 * resulting line is then inspected through its bus (clock, chips, touched state) or driven with
 * adapter calls such as reset, touchBlock, wait and searchStep. Data-driven rows cover rejected
 * input for each logger family. The last tests pick the simulator through the KVMORVANE_PORT
 * environment variable, so the SimPort backend must be registered in initTestCase before any
 * OneWireSession polls, and both of those tests leave the variable unset at their end.
 */
#include "onewire/OneWirePort.h"
#include "onewire/OneWireSession.h"
#include "sim/SimPort.h"
#include "sim/SimRom.h"
#include "sim/SimScenario.h"
#include "tests/support/LogCapture.h"

#include <QtTest>

namespace {

// Parses the scenario text; a null result means the scenario was refused. When the caller passes
// no error string, the message goes to a local sink, so fromJson always has somewhere to write it.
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
    // A fixed clock gives a virtual bus clock standing at that instant. The adapter serial yields
    // its own ID chip at index 0, ahead of the logger.
    const auto line = lineFrom(R"({
        "clock": "2024-03-01T08:30:00Z",
        "adapter": { "serial": "00000A1B2C3D" },
        "loggers": [ { "model": "DS2401", "serial": "3B2000FBC52B" } ]
    })");
    QVERIFY(line);
    QVERIFY(line->bus().clock().isVirtual());
    QCOMPARE(line->bus().clock().now(), QDateTime(QDate(2024, 3, 1), QTime(8, 30), Qt::UTC));
    QCOMPARE(line->bus().chipCount(), 2);
    // The adapter ID chip uses family byte 81h with the 48-bit serial from the JSON.
    QCOMPARE(line->bus().chip(0).rom(), SimRom::make(0x81, 0x0A1B2C3D));
    // A serial string is read as a 48-bit number and stored least significant byte first after the
    // family byte, so 3B2000FBC52B becomes 2B C5 FB 00 20 3B. The eighth byte is whatever CRC
    // SimRom::make computes.
    QCOMPARE(line->bus().chip(1).rom(),
             QByteArray::fromHex("012BC5FB00203B") + char(SimRom::make(0x01, 0x3B2000FBC52B).at(7)));

    // Without a clock key the line runs on the computer's clock, and an empty logger list leaves
    // only the adapter ID chip.
    const auto computerClock = lineFrom(R"({ "loggers": [] })");
    QVERIFY(computerClock);
    QVERIFY(!computerClock->bus().clock().isVirtual());
    QCOMPARE(computerClock->bus().chipCount(), 1);
}

void TestSimScenario::adapterFaults()
{
    // Each adapter fault flag switches off one behaviour; with no ID chip the bus is empty.
    const auto noIdChip = lineFrom(R"({ "adapter": { "idChip": false } })");
    QCOMPARE(noIdChip->bus().chipCount(), 0);

    const auto silent = lineFrom(R"({ "adapter": { "answersSetup": false } })");
    QVERIFY(!silent->setup());

    QVERIFY(!lineFrom(R"({ "adapter": { "overdrive": false } })")->supportsOverdrive());

    // A shorted line still answers setup; the short only shows up on reset.
    const auto shorted = lineFrom(R"({ "adapter": { "shorted": true } })");
    QVERIFY(shorted->setup());
    QCOMPARE(shorted->reset(), OneWireAdapter::ResetResult::Short);

    QString error;
    // A missing adapter makes the whole scenario fail, with exactly this message.
    QVERIFY(!lineFrom(R"({ "adapter": { "missing": true } })", &error));
    QCOMPARE(error, QStringLiteral("the adapter is missing"));
}

void TestSimScenario::loggerFaults()
{
    // The adapter has no ID chip here, so bus indices 0 to 3 are the four loggers in their JSON
    // order.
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
    // Serial 1 starts on the line, while serial 2 starts lifted and waits for its touch time.
    QVERIFY(line->bus().isTouched(0));
    QVERIFY(!line->bus().isTouched(1));
    // Serial 1 lifts after one byte, so sending these three bytes takes it off the line.
    line->reset();
    line->touchBlock(QByteArray::fromHex("CCFFFF"));
    QVERIFY(!line->bus().isTouched(0));

    // Sixty seconds on the virtual clock reach both touchAt 60 of serial 2 and the liftAt time
    // 08:31:00 of serial 3.
    line->wait(60000);
    QVERIFY(line->bus().isTouched(1));
    QVERIFY(!line->bus().isTouched(2));

    // The first search reads serial 4 with a wrong CRC, the second one right.
    OneWireAdapter::SearchState state;
    QVERIFY(line->searchStep(state, false));
    // The first seven bytes (family and serial) match, so only the CRC byte carries the fault.
    const QByteArray first(reinterpret_cast<const char*>(state.rom.data()), 8);
    QVERIFY(first.startsWith(SimRom::make(0x01, 4).left(7)));
    QVERIFY(first != SimRom::make(0x01, 4));
    // A fresh search state starts over from the first ROM. The fault fired only once, so this pass
    // reads the same chip with its right CRC.
    state = OneWireAdapter::SearchState();
    QVERIFY(line->searchStep(state, false));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(state.rom.data()), 8), SimRom::make(0x01, 4));
}

void TestSimScenario::badScenarios_data()
{
    // This reason is used for logger-level times, which may also be given as seconds after the
    // line's start.
    const QString timeReason
        = QStringLiteral("not an ISO 8601 time or seconds after the line's start, from 1900 to 2199");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // An empty expected error means only that some message must be reported; the JSON parser's own
    // wording is not checked.
    QTest::newRow("not JSON") << QByteArray("{ loggers") << QString();
    QTest::newRow("not an object") << QByteArray("[]") << QStringLiteral("not a JSON object");
    // The line's own clock takes no seconds offset, so its message is shorter than timeReason.
    const QString lineClock = QStringLiteral("\"clock\": not an ISO 8601 time from 1900 to 2199");
    QTest::newRow("bad clock") << QByteArray(R"({ "clock": "yesterday" })") << lineClock;
    QTest::newRow("clock before 1900") << QByteArray(R"({ "clock": "1899-12-31T23:59:59Z" })") << lineClock;
    QTest::newRow("clock as a number") << QByteArray(R"({ "clock": -1 })") << lineClock;
    QTest::newRow("unknown model") << QByteArray(R"({ "loggers": [ { "model": "DS9999", "serial": "1" } ] })")
                                   << QStringLiteral("unknown logger model \"DS9999\"");
    QTest::newRow("bad serial") << QByteArray(R"({ "loggers": [ { "model": "DS2401", "serial": "12345678901234" } ] })")
                                << QStringLiteral("DS2401: bad serial \"12345678901234\"");
    QTest::newRow("bad adapter serial") << QByteArray(R"({ "adapter": { "serial": "xyz" } })")
                                        << QStringLiteral("adapter: bad serial \"xyz\"");
    QTest::newRow("bad fault time") << QByteArray(
        R"({ "loggers": [ { "model": "DS2401", "serial": "1", "faults": { "liftAt": "soon" } } ] })")
                                    << QStringLiteral("DS2401 1: \"faults.liftAt\": %1").arg(timeReason);
    // A misspelt mission key is refused by every family rather than silently ignored.
    for (const char* model : {"DS1921G", "DS1922L", "DS1925"})
        QTest::newRow(qPrintable(QStringLiteral("unknown mission key, %1").arg(QLatin1String(model))))
            << QByteArray(R"({ "loggers": [ { "model": ")" + QByteArray(model)
                          + R"(", "serial": "1", "mission": { "started": -60, "highResolution": true } } ] })")
            << QStringLiteral("%1 1: mission: unknown key \"highResolution\"").arg(QLatin1String(model));

    // Outside values of every family: the field and the reason, never a default or a wild write.
    struct Family
    {
        const char* model;
        int memorySize;
        int maxRate;
    };
    // memorySize bounds the memory override addresses and maxRate bounds mission.rate. The delay
    // limit is 65535 for the family with maxRate 255 and FFFFFFh for the others.
    for (const Family family :
         {Family{"DS1921G", 0x2000, 255}, Family{"DS1922L", 0x3000, 0x3FFF}, Family{"DS1925", 129536, 0x3FFF}}) {
        const QString model = QLatin1String(family.model);
        // Wraps the keys into a full scenario, with a fixed line clock and one logger of this
        // family with serial "1".
        const auto entry = [&](const QString& keys) {
            return QStringLiteral(
                       R"({ "clock": "2024-05-01T00:00:00Z", "loggers": [ { "model": "%1", "serial": "1", %2 } ] })")
                .arg(model, keys)
                .toUtf8();
        };
        // Row names and expected errors carry the family and serial prefix, e.g. "DS1922L 1: ".
        const auto row = [&](const char* name, const QString& keys, const QString& error) {
            QTest::newRow(qPrintable(model + QStringLiteral(", ") + QLatin1String(name)))
                << entry(keys) << model + QStringLiteral(" 1: ") + error;
        };
        // For DS1921G, 0x2000 bytes give the limit 8191; for DS1922L, 0x3000 bytes give 12287.
        const QString badAddress
            = QStringLiteral("the address must be a number from 0 to %1").arg(family.memorySize - 1);
        // Addresses at and beyond the int range, including a two-byte write at 0x7FFFFFFF, must be
        // refused by the range check with the same message as -1.
        row("address INT_MAX", R"("memory": { "2147483647": "00" })", "\"memory.2147483647\": " + badAddress);
        row("address 0x7FFFFFFF", R"("memory": { "0x7FFFFFFF": "00 01" })", "\"memory.0x7FFFFFFF\": " + badAddress);
        row("address past int", R"("memory": { "4294967296": "00" })", "\"memory.4294967296\": " + badAddress);
        row("negative address", R"("memory": { "-1": "00" })", "\"memory.-1\": " + badAddress);
        // A two-byte write starting on the last byte: for DS1921G the second byte lands at 8192,
        // outside the 8192-byte memory.
        row("bytes past the end", QStringLiteral(R"("memory": { "%1": "00 01" })").arg(family.memorySize - 1),
            QStringLiteral("\"memory.%1\": 2 bytes reach beyond the memory of %2 bytes")
                .arg(family.memorySize - 1)
                .arg(family.memorySize));
        row("memory not hexadecimal", R"("memory": { "16": 5 })", "\"memory.16\": not hexadecimal bytes");
        row("clock 1e300", R"("clock": 1e300)", "\"clock\": " + timeReason);
        row("clock -1e300", R"("clock": -1e300)", "\"clock\": " + timeReason);
        row("clock in 2200", R"("clock": "2200-01-01T00:00:00Z")", "\"clock\": " + timeReason);
        row("mission from -1e300", R"("mission": { "started": -1e300 })", "\"mission.started\": " + timeReason);
        // Positive seconds put the mission start after the line's start, which is refused.
        row("mission after the start", R"("mission": { "started": 60 })",
            "\"mission.started\": must be a time not after the line's start");
        // Rates of 0, -5, 1.5, a text value and maxRate + 1 all share this one reason.
        const QString rateReason
            = QStringLiteral("\"mission.rate\": must be a whole number from 1 to %1").arg(family.maxRate);
        row("rate 0", R"("mission": { "started": -60, "rate": 0 })", rateReason);
        row("rate -5", R"("mission": { "started": -60, "rate": -5 })", rateReason);
        row("rate 1.5", R"("mission": { "started": -60, "rate": 1.5 })", rateReason);
        row("rate not a number", R"("mission": { "started": -60, "rate": "fast" })", rateReason);
        row("rate past the register",
            QStringLiteral(R"("mission": { "started": -60, "rate": %1 })").arg(family.maxRate + 1), rateReason);
        row("delay negative", R"("mission": { "started": -60, "delayMinutes": -1 })",
            QStringLiteral("\"mission.delayMinutes\": must be a whole number from 0 to %1")
                .arg(family.maxRate == 255 ? 65535 : 0xFFFFFF));
        // A zero period and a negative period fail separate checks, hence two different messages.
        row("period 0", R"("temperature": { "periodHours": 0 })",
            "\"temperature.periodHours\": must be greater than 0");
        row("period negative", R"("temperature": { "periodHours": -2 })",
            "\"temperature.periodHours\": must be a number from 0 to 2635200");
        row("period not a number", R"("temperature": { "periodHours": "day" })",
            "\"temperature.periodHours\": must be a number from 0 to 2635200");
        row("sensor 1e300", R"("temperature": 1e300)", "\"temperature\": must be a number from -1000000 to 1000000");
        row("sensor not a number", R"("temperature": "warm")",
            "\"temperature\": must be a number or {\"mean\", \"swing\", \"periodHours\"}");
        // crcErrorEvery must be at least 1, while liftAfterBytes allows 0.
        row("every 0th page", R"("faults": { "crcErrorEvery": 0 })",
            "\"faults.crcErrorEvery\": must be a whole number from 1 to 2147483647");
        row("lift after 1e300 bytes", R"("faults": { "liftAfterBytes": 1e300 })",
            "\"faults.liftAfterBytes\": must be a whole number from 0 to 2147483647");
    }
}

void TestSimScenario::badScenarios()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString reported;
    // Every row must fail with a non-empty message; the exact text is compared only when the row
    // gives one.
    QVERIFY(!SimScenario::fromJson(json, &reported));
    QVERIFY(!reported.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(reported, error);
}

void TestSimScenario::valueHelpers()
{
    QByteArray bytes;
    // Each byte is two hex digits, bytes are separated by spaces, and either case is accepted.
    // Single digits and non-hex letters are refused.
    QVERIFY(SimScenario::parseHexBytes(QStringLiteral("00 1f A5"), &bytes));
    QCOMPARE(bytes, QByteArray::fromHex("001FA5"));
    QVERIFY(!SimScenario::parseHexBytes(QStringLiteral("0 1 2"), &bytes));
    QVERIFY(!SimScenario::parseHexBytes(QStringLiteral("zz"), &bytes));

    QMap<int, QByteArray> overrides;
    QString error;
    // Keys may be decimal or 0x-prefixed hex addresses, each mapping to the bytes written there,
    // within a 0x2000-byte memory.
    QVERIFY(SimScenario::memoryOverrides(
        QJsonDocument::fromJson(R"({ "memory": { "0x0220": "41 42", "16": "FF" } })").object(), 0x2000, &overrides,
        &error));
    QCOMPARE(overrides.value(0x220), QByteArray("AB"));
    QCOMPARE(overrides.value(16), QByteArray(1, char(0xFF)));
    // A key that is not a number fails the whole set.
    QVERIFY(!SimScenario::memoryOverrides(QJsonDocument::fromJson(R"({ "memory": { "here": "00" } })").object(), 0x2000,
                                          &overrides, &error));

    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // A number means seconds after start and an ISO string means an absolute time; anything else
    // gives an invalid QDateTime.
    QCOMPARE(SimScenario::parseTime(QJsonValue(90), start), start.addSecs(90));
    QCOMPARE(SimScenario::parseTime(QJsonValue(QStringLiteral("2024-01-02T00:00:00Z")), start), start.addDays(1));
    QVERIFY(!SimScenario::parseTime(QJsonValue(QStringLiteral("later")), start).isValid());
}

void TestSimScenario::builtInLineThroughThePort()
{
    // "sim" alone selects the built-in line. The variable is unset at the end so later sessions
    // don't inherit it.
    qputenv("KVMORVANE_PORT", "sim");
    OneWireSession session;
    session.poll();
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::AdapterFound);
    QVERIFY(session.adapterDescription().contains(QStringLiteral("Симулятор")));
    qunsetenv("KVMORVANE_PORT");
}

void TestSimScenario::scenarioFileThroughThePort()
{
    // The scenario is written into a temporary folder, which QTemporaryDir removes when the test
    // ends.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("line.json"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(R"({ "adapter": { "serial": "000000000042" }, "loggers": [ { "model": "DS2401", "serial": "5" } ] })");
    out.close();

    // "sim:" followed by a path loads that scenario file instead of the built-in line.
    qputenv("KVMORVANE_PORT", ("sim:" + file).toUtf8());
    OneWireSession session;
    session.poll();
    QCOMPARE(session.adapterState(), OneWireSession::AdapterState::AdapterFound);
    // The adapter serial shows the 48-bit serial followed by family 81h at its end.
    QVERIFY(session.adapterSerial().endsWith(QLatin1String("00000000004281")));
    QCOMPARE(session.deviceCount(), 0); // a serial number chip is no logger
    qunsetenv("KVMORVANE_PORT");

    // A scenario error reaches the adapter description: the file, the field and the reason.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(R"({ "loggers": [ { "model": "DS1922L", "serial": "5", "mission": { "started": -60, "rate": 0 } } ] })");
    out.close();
    // Renaming the file to a name containing '#' checks that the whole text after "sim:", '#'
    // included, is taken as the file path.
    const QString badPort = QStringLiteral("sim:") + file + QStringLiteral("#bad");
    QFile::rename(file, file + QStringLiteral("#bad"));
    {
        // This LogCapture swallows the warnings of the failed open, for this block only.
        LogCapture ignored;
        qputenv("KVMORVANE_PORT", badPort.toUtf8());
        OneWireSession failed;
        failed.poll();
        QCOMPARE(failed.adapterState(), OneWireSession::AdapterState::NoAdapter);
        // The description carries the port text, the file path, the logger entry, the field and
        // the DS1922L rate limit 16383 (3FFFh).
        QCOMPARE(failed.adapterDescription(),
                 QStringLiteral("Порт %1 не открыт: %2#bad: DS1922L 5: \"mission.rate\": must be a whole number from 1 "
                                "to 16383")
                     .arg(badPort, file));
    }

    LogCapture log;
    // A port scheme with no registered backend yields no adapter and exactly one warning.
    qputenv("KVMORVANE_PORT", "serial:/dev/ttyUSB0");
    OneWireSession unsupported;
    unsupported.poll();
    QCOMPARE(unsupported.adapterState(), OneWireSession::AdapterState::NoAdapter);
    QCOMPARE(log.lines(),
             QStringList{QStringLiteral("Warning: TMReadDefaultPort: port not supported: serial:/dev/ttyUSB0")});
    qunsetenv("KVMORVANE_PORT");
}

QTEST_GUILESS_MAIN(TestSimScenario)
#include "tst_SimScenario.moc"
