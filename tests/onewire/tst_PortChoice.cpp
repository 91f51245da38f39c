#include "onewire/OneWirePort.h"
#include "onewire/PortChoice.h"
#include "sim/SimLine.h"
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
    QStringList attached;
    QStringList answering;
    QStringList busy;
    QMap<QString, int> opens;
};

FakeBackend fake;

} // namespace

class TestPortChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        OneWireBackend backend;
        backend.name = QStringLiteral("fake");
        backend.open = [](const QString& argument, QString* error, bool* busy) -> std::shared_ptr<OneWireAdapter> {
            const QString port = QStringLiteral("fake:") + argument;
            ++fake.opens[port];
            *busy = fake.busy.contains(port);
            if (!fake.answering.contains(port) || *busy) {
                *error = QStringLiteral("no answer");
                return nullptr;
            }
            return std::make_shared<SimLine>();
        };
        backend.list = [] { return fake.attached; };
        OneWirePort::addBackend(backend);
    }
    void init()
    {
        fake = FakeBackend();
        PortChoice::forgetProbes();
        qunsetenv("KVMORVANE_PORT");
        qunsetenv("KVMORVANE_FALLBACK_PORT");
        settings.port.clear();
    }

    void environmentThenStoredChoice()
    {
        QCOMPARE(PortChoice::configured(), PortChoice::automatic);
        settings.port = QStringLiteral("serial:/dev/ttyUSB3");
        QCOMPARE(PortChoice::resolve(), QStringLiteral("serial:/dev/ttyUSB3"));
        qputenv("KVMORVANE_PORT", "sim");
        QCOMPARE(PortChoice::resolve(), QStringLiteral("sim"));
        QVERIFY(fake.opens.isEmpty());
    }

    void automaticProbesEachPortOnceWhileAttached()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("OneWirePort::open")));
        fake.attached = QStringList{QStringLiteral("fake:a"), QStringLiteral("fake:b")};
        fake.answering = QStringList{QStringLiteral("fake:b")};
        QCOMPARE(PortChoice::resolve(), QStringLiteral("fake:b"));
        // The adapter probed is kept for the session's open: no second open.
        QVERIFY(OneWirePort::open(QStringLiteral("fake:b")));
        QCOMPARE(fake.opens.value(QStringLiteral("fake:b")), 1);

        // The silent port is not opened again; the one that answered is, when needed again.
        QCOMPARE(PortChoice::resolve(), QStringLiteral("fake:b"));
        QVERIFY(OneWirePort::open(QStringLiteral("fake:b")));
        QCOMPARE(fake.opens.value(QStringLiteral("fake:a")), 1);
        QCOMPARE(fake.opens.value(QStringLiteral("fake:b")), 2);

        // Unplugged and plugged in again: probed afresh.
        fake.attached = QStringList{QStringLiteral("fake:b")};
        fake.answering.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("OneWirePort::open")));
        QCOMPARE(PortChoice::resolve(), QString());
        fake.attached = QStringList{QStringLiteral("fake:a"), QStringLiteral("fake:b")};
        fake.answering = QStringList{QStringLiteral("fake:a")};
        QCOMPARE(PortChoice::resolve(), QStringLiteral("fake:a"));
        QCOMPARE(fake.opens.value(QStringLiteral("fake:a")), 2);
    }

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
};

QTEST_GUILESS_MAIN(TestPortChoice)
#include "tst_PortChoice.moc"
