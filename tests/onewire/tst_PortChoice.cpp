/*
 * Tests how PortChoice picks a 1-Wire port and how OneWireSession reports what it opened. A fake
 * backend registered once in initTestCase counts every open per port and succeeds only for ports
 * the test lists as answering and not busy. init resets the fake and PortChoice's probe memory
 * before each test, so open counts start at zero. The cases cover the environment variable over
 * the stored setting, automatic probing of attached ports, busy ports with a fallback, offered
 * ports that are never probed, and a wrong port whose reason shows in the tooltip and is logged
 * once per reason.
 */
#include "onewire/OneWirePort.h"
#include "onewire/OneWireSession.h"
#include "onewire/PortChoice.h"
#include "serial/SerialPort.h"
#include "sim/SimLine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSettings.h"

#include <QtTest>

namespace {

// What the lower layers read in this test.
TestSettings settings;

} // namespace

namespace {

/// A backend whose attached ports and answers the test sets; it counts every open.
struct FakeBackend
{
    // Ports the backend's list returns; in these tests these are the ones automatic choice opens
    // to probe.
    QStringList attached;
    // Ports the backend's offer returns; the tests expect these to be shown to the user but never
    // opened by automatic choice.
    QStringList offered;
    // Ports whose open succeeds, unless they are also busy.
    QStringList answering;
    // Ports whose open fails and reports busy through the out flag.
    QStringList busy;
    // Open count keyed by full port name, such as "fake:b".
    QMap<QString, int> opens;
};

// Global because the backend's lambdas are captureless and reach the test state only through it.
FakeBackend fake;

} // namespace

class TestPortChoice : public QObject
{
    Q_OBJECT

private slots:
    // Runs once per test binary; backends added here stay registered for every test.
    void initTestCase()
    {
        OneWireBackend backend;
        backend.name = QStringLiteral("fake");
        // The argument arrives without the "fake:" prefix, so the prefix is added back to key the
        // counters; opening "b" bumps opens["fake:b"].
        backend.open = [](const QString& argument, QString* error, bool* busy) -> std::shared_ptr<OneWireAdapter> {
            const QString port = QStringLiteral("fake:") + argument;
            ++fake.opens[port];
            const bool held = fake.busy.contains(port);
            if (busy)
                *busy = held;
            // A busy port fails even when it would answer, and the busy flag lets the caller tell
            // it from a silent one.
            if (!fake.answering.contains(port) || held) {
                *error = QStringLiteral("no answer");
                return nullptr;
            }
            // A fresh simulated line with no chips on it.
            return std::make_shared<SimLine>();
        };
        backend.list = [] { return fake.attached; };
        backend.offer = [] { return fake.offered; };
        OneWirePort::addBackend(backend);
        OneWirePort::addBackend(SerialPort::backend());
    }
    void init()
    {
        // Without both resets, ports and probe results from one test would change open counts in
        // the next.
        fake = FakeBackend();
        PortChoice::forgetProbes();
        qunsetenv("KVMORVANE_PORT");
        qunsetenv("KVMORVANE_FALLBACK_PORT");
        settings.port.clear();
    }

    void environmentThenStoredChoice()
    {
        // With no variable and no stored port the choice is automatic; an explicit choice is
        // returned as written, the variable wins over the setting, and nothing is opened to
        // resolve it.
        QCOMPARE(PortChoice::configured(), PortChoice::automatic);
        settings.port = QStringLiteral("serial:/dev/ttyUSB3");
        QCOMPARE(PortChoice::resolve(), QStringLiteral("serial:/dev/ttyUSB3"));
        qputenv("KVMORVANE_PORT", "sim");
        QCOMPARE(PortChoice::resolve(), QStringLiteral("sim"));
        QVERIFY(fake.opens.isEmpty());
    }

    // Port a stays silent and b answers, so resolve returns b after opening each once.
    void automaticProbesEachPortOnceWhileAttached()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("OneWirePort::open")));
        fake.attached = QStringList{QStringLiteral("fake:a"), QStringLiteral("fake:b")};
        fake.answering = QStringList{QStringLiteral("fake:b")};
        QCOMPARE(PortChoice::resolve(), QStringLiteral("fake:b"));
        // The adapter probed is kept for the session's open: no second open.
        QVERIFY(OneWirePort::open(QStringLiteral("fake:b")));
        // Still 1: the open used the adapter kept from the probe.
        QCOMPARE(fake.opens.value(QStringLiteral("fake:b")), 1);

        // The silent port is not opened again; the one that answered is, when needed again.
        QCOMPARE(PortChoice::resolve(), QStringLiteral("fake:b"));
        QVERIFY(OneWirePort::open(QStringLiteral("fake:b")));
        // After a second resolve and open, a was not probed again (1) while b was opened again
        // (2).
        QCOMPARE(fake.opens.value(QStringLiteral("fake:a")), 1);
        QCOMPARE(fake.opens.value(QStringLiteral("fake:b")), 2);

        // Unplugged and plugged in again: probed afresh.
        fake.attached = QStringList{QStringLiteral("fake:b")};
        fake.answering.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("OneWirePort::open")));
        // With a unplugged, no attached port answers, so resolve gives an empty string; dropping a
        // from the list also drops its remembered silence.
        QCOMPARE(PortChoice::resolve(), QString());
        fake.attached = QStringList{QStringLiteral("fake:a"), QStringLiteral("fake:b")};
        fake.answering = QStringList{QStringLiteral("fake:a")};
        QCOMPARE(PortChoice::resolve(), QStringLiteral("fake:a"));
        // Plugged back in, a is probed afresh and answers: its second open.
        QCOMPARE(fake.opens.value(QStringLiteral("fake:a")), 2);
    }

    // A busy port is not remembered as silent: the first resolve falls back to the fallback
    // variable, and once the port is free the next resolve opens it and picks it.
    void busyPortIsSkippedAndTriedLater()
    {
        fake.attached = QStringList{QStringLiteral("fake:a")};
        fake.answering = fake.attached;
        fake.busy = fake.attached;
        qputenv("KVMORVANE_FALLBACK_PORT", "sim");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("OneWirePort::open")));
        QCOMPARE(PortChoice::resolve(), QStringLiteral("sim"));
        fake.busy.clear();
        QCOMPARE(PortChoice::resolve(), QStringLiteral("fake:a"));
    }

    void offeredPortsAreNeverProbed()
    {
        // A port on a general-purpose chip: listed for the user, opened only when chosen.
        fake.offered = QStringList{QStringLiteral("fake:bridge")};
        fake.answering = fake.offered;
        // Only an offered port exists and it answers, yet resolve finds nothing and opens nothing.
        QCOMPARE(PortChoice::resolve(), QString());
        QVERIFY(fake.opens.isEmpty());
        OneWireSession session;
        session.poll();
        // A poll with no chosen port stays at NoAdapter without touching the offered port.
        QCOMPARE(session.adapterState(), OneWireSession::AdapterState::NoAdapter);
        QVERIFY(fake.opens.isEmpty());
        // The adapter field's tooltip says how to choose it.
        QVERIFY(session.adapterDescription().contains(QStringLiteral("«Параметры → Адаптер»: bridge")));
        // Storing the offered port makes the next poll open it, exactly once.
        settings.port = QStringLiteral("fake:bridge");
        session.poll();
        QCOMPARE(session.adapterState(), OneWireSession::AdapterState::LineShort); // opened; its line is empty
        QCOMPARE(fake.opens.value(QStringLiteral("fake:bridge")), 1);
    }

    // Three polls fail on a missing device node; the tooltip gives the port and the system's
    // reason, and the log holds a single warning, not three.
    void wrongPortReasonInTooltipAndLoggedOnce()
    {
        LogCapture log;
        OneWireSession session;
        // Keeps only the open warnings from everything the session logs.
        const auto warnings = [&log] { return log.lines().filter(QStringLiteral("OneWirePort::open")); };
        settings.port = QStringLiteral("serial:/dev/does-not-exist");
        for (int poll = 0; poll < 3; ++poll)
            session.poll();
        QCOMPARE(session.adapterState(), OneWireSession::AdapterState::NoAdapter);
        const QString missing = QStringLiteral("cannot open /dev/does-not-exist: No such file or directory");
        QCOMPARE(session.adapterDescription(), QStringLiteral("Порт %1 не открыт: %2").arg(settings.port, missing));
        QCOMPARE(warnings(),
                 QStringList{QStringLiteral("Warning: OneWirePort::open: %1 - %2").arg(settings.port, missing)});
        // Another reason is told again, once.
        settings.port = QStringLiteral("serial:/dev/null");
        session.poll();
        session.poll();
        QCOMPARE(session.adapterDescription(),
                 QStringLiteral("Порт serial:/dev/null не открыт: /dev/null is not a serial port"));
        // A different reason logs once more, so the two polls on /dev/null bring the total to 2.
        QCOMPARE(warnings().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPortChoice)
#include "tst_PortChoice.moc"
