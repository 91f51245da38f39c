/*
 * Checks that RecordingAdapter wraps a line only when KVMORVANE_LINE_LOG names a file, and that
 * its transcript records each adapter call with its result. Password bytes sent in a block are
 * written as "**"; each transcript line starts with a time, which the test strips.
 */
#include "line/RecordingAdapter.h"
#include "onewire/TabletDevice.h"
#include "sim/SimLine.h"
#include "tests/support/AdapterRigs.h"
#include "tests/support/TestChip.h"

#include <QTemporaryDir>
#include <QtTest>

class TestRecordingAdapter : public QObject
{
    Q_OBJECT

private slots:
    void transcriptWithPasswordsMasked();
    void offUnlessAsked();
};

void TestRecordingAdapter::transcriptWithPasswordsMasked()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("line.txt"));
    // The variable is read when wrapping, so unsetting it right after does not stop the recording.
    qputenv("KVMORVANE_LINE_LOG", file.toUtf8());
    auto line = std::make_shared<SimLine>(AdapterRigs::start());
    // Family 0x41, serial 0x1234: the search line expects ROM 41 34 12 00 00 00 00 and a last
    // byte.
    line->bus().addChip(std::make_unique<TestChip>(line->bus().clock(), 0x41, 0x1234));
    const std::shared_ptr<OneWireAdapter> adapter = RecordingAdapter::wrapIfAsked(line);
    qunsetenv("KVMORVANE_LINE_LOG");
    // A different object means the line was wrapped.
    QVERIFY(adapter != line);

    const QByteArray password = TabletDevice::passwordBytes(QStringLiteral("Склад-7"));
    OneWireAdapter::SearchState state;
    QVERIFY(adapter->searchStep(state, false));
    QCOMPARE(adapter->reset(), OneWireAdapter::ResetResult::Presence);
    // The eight password bytes sit after cc 69 and are masked both in what was sent and in what
    // came back.
    adapter->touchBlock(QByteArray::fromHex("cc69") + password + QByteArray::fromHex("ff"));
    adapter->setStrongPullup(true);
    adapter->touchByte(0xFF);
    adapter->wait(5);
    adapter->setStrongPullup(false);
    // Unplugging the inner line under the wrapper makes the next reset fail with AdapterGone, and
    // that is recorded too.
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

void TestRecordingAdapter::offUnlessAsked()
{
    auto line = std::make_shared<SimLine>(AdapterRigs::start());
    // Without the variable the same line object comes back unwrapped.
    QCOMPARE(RecordingAdapter::wrapIfAsked(line), std::shared_ptr<OneWireAdapter>(line));
}

QTEST_GUILESS_MAIN(TestRecordingAdapter)
#include "tst_RecordingAdapter.moc"
