/*
 * Tests RecordingAdapter, which wraps an adapter and writes a transcript of its calls, one line
 * each, starting with a time. wrapIfAsked wraps only when KVMORVANE_LINE_LOG names a file it can
 * write; otherwise it hands back the adapter it was given. A path it cannot write is reported once
 * across repeated opens. Password bytes show as ** in both sent and returned data, on every
 * backend and through a full mission.
 */
#include "line/RecordingAdapter.h"
#include "onewire/OneWirePort.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "sim/SimIdChip.h"
#include "sim/SimLine.h"
#include "sim/SimRom.h"
#include "sim/chips/Ds1922Chip.h"
#include "sim/chips/Ds1925Chip.h"
#include "tests/support/AdapterRigs.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestChip.h"
#include "tests/support/TestSettings.h"

#include <QTemporaryDir>
#include <QtTest>

class TestRecordingAdapter : public QObject
{
    Q_OBJECT

private slots:
    void transcriptWithPasswordsMasked();
    void passwordsOfAMissionNeverInTheTranscript_data();
    void passwordsOfAMissionNeverInTheTranscript();
    void offUnlessAsked();
    void unwritableTranscriptToldOnce();
};

void TestRecordingAdapter::transcriptWithPasswordsMasked()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("line.txt"));
    // The variable is set only around wrapIfAsked and unset right after; the file keeps being
    // written, so the choice and the file are fixed when wrapping.
    qputenv("KVMORVANE_LINE_LOG", file.toUtf8());
    auto line = std::make_shared<SimLine>(AdapterRigs::start());
    line->bus().addChip(std::make_unique<TestChip>(line->bus().clock(), 0x41, 0x1234));
    const std::shared_ptr<OneWireAdapter> adapter = RecordingAdapter::wrapIfAsked(line);
    qunsetenv("KVMORVANE_LINE_LOG");
    // A different pointer means the line was wrapped.
    QVERIFY(adapter != line);

    const QByteArray password = TabletDevice::passwordBytes(QStringLiteral("Склад-7"));
    OneWireAdapter::SearchState state;
    QVERIFY(adapter->searchStep(state, false));
    QCOMPARE(adapter->reset(), OneWireAdapter::ResetResult::Presence);
    adapter->touchBlock(QByteArray::fromHex("cc69") + password + QByteArray::fromHex("ff"));
    adapter->setStrongPullup(true);
    adapter->touchByte(0xFF);
    adapter->wait(5);
    adapter->setStrongPullup(false);
    // The SimLine is disconnected under the wrapper, so the wrapper's reset fails and is recorded
    // as failed with the adapter gone.
    line->setConnected(false);
    QCOMPARE(adapter->reset(), OneWireAdapter::ResetResult::Failed);
    QCOMPARE(adapter->status(), OneWireAdapter::Status::AdapterGone);

    QFile transcript(file);
    QVERIFY(transcript.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QByteArray& raw : transcript.readAll().split('\n'))
        if (!raw.isEmpty())
            lines << QString::fromUtf8(raw).section(QLatin1Char(' '), 1); // without the time
    QCOMPARE(lines,
             (QStringList{
                 QStringLiteral("open Симулятор линии 1-Wire"),
                 QStringLiteral("search -> 41 34 12 00 00 00 00 ")
                     + QStringLiteral("%1").arg(quint8(state.rom[7]), 2, 16, QLatin1Char('0')),
                 QStringLiteral("reset -> presence"),
                 QStringLiteral("block cc 69 ** ** ** ** ** ** ** ** ff -> cc 09 ** ** ** ** ** ** ** ** 0f"),
                 QStringLiteral("strong pull-up after next byte"),
                 QStringLiteral("byte ff -> 0f"),
                 QStringLiteral("wait 5 ms"),
                 QStringLiteral("strong pull-up off"),
                 QStringLiteral("reset -> failed (adapter gone)"),
             }));
}

void TestRecordingAdapter::passwordsOfAMissionNeverInTheTranscript_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& name : AdapterRigs::names())
        QTest::newRow(qPrintable(name)) << name;
}

// A mission with passwords started, read and stopped on each backend: no password's bytes show,
// neither where they are sent nor where a logger's scratchpad carries them back.
void TestRecordingAdapter::passwordsOfAMissionNeverInTheTranscript()
{
    QFETCH(QString, backend);
    TestSettings settings;
    AdapterRig rig = AdapterRigs::make(backend);
    rig.adapter->setup();
    rig.bus->addChip(std::make_unique<SimIdChip>(rig.bus->clock(), 0xA1B2C3));
    rig.bus->addChip(std::make_unique<Ds1922Chip>(rig.bus->clock(), SimRom::make(0x41, 0x1922A1), Ds1922Chip::DS1923));
    rig.bus->addChip(std::make_unique<Ds1925Chip>(rig.bus->clock(), 0x19250A));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("line.txt"));
    const QString port = QStringLiteral("sim:recorded");
    // The recording adapter is installed as a named port, and KVMORVANE_PORT points new sessions
    // at it; both are undone after the session's scope closes.
    OneWirePort::install(port, std::make_shared<RecordingAdapter>(rig.adapter, file));
    qputenv("KVMORVANE_PORT", port.toUtf8());

    const QStringList passwords{QStringLiteral("lab1"), QStringLiteral("lab1adm"), QStringLiteral("Склад-7")};
    {
        // Scoped so the session is gone before the port is uninstalled.
        OneWireSession session;
        session.poll();
        // Three chips are on the bus but two devices are expected, so the SimIdChip gets none.
        QCOMPARE(session.deviceCount(), 2);
        for (int i = 0; i < session.deviceCount(); ++i) {
            TabletDevice& device = *session.device(i);
            QVERIFY(device.readIdentity());
            QVERIFY(device.readRegisters());
            device.setPasswords(passwords.at(0), passwords.at(1));
            QVERIFY2(device.startMission(), qPrintable(device.modelName()));
            settings.setPassword(TabletDevice::passwordBytes(passwords.at(1)));
            QVERIFY(device.attachSettingsPasswords());
            QVERIFY(device.readRegisters());
            QVERIFY(device.stopMission());
            // A wrong password goes out too.
            settings.setPassword(TabletDevice::passwordBytes(passwords.at(2)));
            QVERIFY(device.attachSettingsPasswords());
            device.stopMission();
        }
    }
    OneWirePort::install(port, nullptr);
    qunsetenv("KVMORVANE_PORT");

    QFile transcript(file);
    QVERIFY(transcript.open(QIODevice::ReadOnly));
    const QByteArray text = transcript.readAll();
    // At least one masked run must appear, so the checks below cannot pass just because nothing
    // was sent.
    QVERIFY(text.contains("** ** ** ** ** ** ** **"));
    for (const QString& password : passwords) {
        // toHex(' ') gives the same space-separated form the transcript uses.
        const QByteArray hex = TabletDevice::passwordBytes(password).toHex(' ');
        QVERIFY2(!text.contains(hex), hex.constData());
    }
}

void TestRecordingAdapter::offUnlessAsked()
{
    auto line = std::make_shared<SimLine>(AdapterRigs::start());
    // With the variable unset the same line comes back, not a wrapper.
    QCOMPARE(RecordingAdapter::wrapIfAsked(line), std::shared_ptr<OneWireAdapter>(line));
}

void TestRecordingAdapter::unwritableTranscriptToldOnce()
{
    QTemporaryDir folder; // a folder cannot be written as a file
    qputenv("KVMORVANE_LINE_LOG", folder.path().toUtf8());
    LogCapture log;
    // Each of the three opens falls back to the plain line, yet only one log line is written.
    for (int open = 0; open < 3; ++open) {
        auto line = std::make_shared<SimLine>(AdapterRigs::start());
        QCOMPARE(RecordingAdapter::wrapIfAsked(line), std::shared_ptr<OneWireAdapter>(line));
    }
    qunsetenv("KVMORVANE_LINE_LOG");
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(
        log.lines().at(0).contains(folder.path() + QStringLiteral(" named by KVMORVANE_LINE_LOG cannot be written (")),
        qPrintable(log.lines().at(0)));
}

QTEST_GUILESS_MAIN(TestRecordingAdapter)
#include "tst_RecordingAdapter.moc"
