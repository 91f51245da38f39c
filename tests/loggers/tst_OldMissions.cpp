// Missions that started decades before the line's clock: the emulators count the samples their
// logs cannot keep instead of taking each one, so the counters must still come out exact (the
// DS1922/DS1923 emulator leaves the factory with 1200 samples counted).
#include "onewire/OneWirePort.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "sim/SimScenario.h"
#include "sim/chips/Ds1921Chip.h"
#include "sim/chips/Ds1922Chip.h"
#include "sim/chips/Ds1925Chip.h"

#include <QtTest>

namespace {

// The chip's memory as it stands, before a read moves the line's clock on.
QByteArray memoryOf(SimChip& chip)
{
    // Each emulator keeps its memory behind a different accessor, the DS1922 family behind
    // readableMemory(); a chip of any other type gives an empty array.
    if (auto* ds1921 = dynamic_cast<Ds1921Chip*>(&chip))
        return ds1921->memory();
    if (auto* ds1922 = dynamic_cast<Ds1922Chip*>(&chip))
        return ds1922->readableMemory();
    if (auto* ds1925 = dynamic_cast<Ds1925Chip*>(&chip))
        return ds1925->memory();
    return QByteArray();
}

// Three bytes, lowest first: bytes 0x10, 0x27, 0x00 give 0x002710 = 10000.
int counter24(const QByteArray& memory, int address)
{
    return quint8(memory.at(address)) | (quint8(memory.at(address + 1)) << 8) | (quint8(memory.at(address + 2)) << 16);
}

} // namespace

class TestOldMissions : public QObject
{
    Q_OBJECT

private slots:
    void countersComeOutExact_data()
    {
        QTest::addColumn<QString>("logger");
        QTest::addColumn<QString>("started");
        QTest::addColumn<int>("intervalSeconds");
        // Seconds from the mission start to its first sample; they are subtracted before dividing
        // by the interval.
        QTest::addColumn<int>("firstSampleAfter");
        QTest::addColumn<bool>("waitsForAlarm");
        QTest::addColumn<int>("missionCounter"); // the device counter follows it
        QTest::addColumn<int>("deviceCountBefore");
        // Rows mix both epochs, minute and second intervals, and missions still waiting for an
        // alarm; missionCounter is the chip address where the 24-bit mission counter starts.
        QTest::newRow("DS1921G ring, every minute since 1900")
            << R"("model": "DS1921G", "mission": {"started": "1900-01-01T00:00:00Z", "rate": 1, "rollover": true})"
            << "1900-01-01T00:00:00Z" << 60 << 60 << false << 0x21A << 0;
        QTest::newRow("DS1921Z one-shot, every minute since 1970")
            << R"("model": "DS1921Z", "mission": {"started": "1970-01-01T00:00:00Z", "rate": 1})"
            << "1970-01-01T00:00:00Z" << 60 << 60 << false << 0x21A << 0;
        QTest::newRow("DS1922L ring, every second since 1970")
            << R"("model": "DS1922L", "mission": {"started": "1970-01-01T00:00:00Z", "rate": 1, "seconds": true, "rollover": true})"
            << "1970-01-01T00:00:00Z" << 1 << 0 << false << 0x220 << 1200;
        QTest::newRow("DS1923 waiting for an alarm since 1900")
            << R"("model": "DS1923", "mission": {"started": "1900-01-01T00:00:00Z", "rate": 1, "seconds": true, "startOnAlarm": true})"
            << "1900-01-01T00:00:00Z" << 1 << 0 << true << 0x220 << 1200;
        QTest::newRow("DS1925 waiting for an alarm since 1970")
            << R"("model": "DS1925", "mission": {"started": "1970-01-01T00:00:00Z", "rate": 1, "seconds": true, "startOnAlarm": true})"
            << "1970-01-01T00:00:00Z" << 1 << 0 << true << 0x220 << 0;
    }

    void countersComeOutExact()
    {
        QFETCH(QString, logger);
        QFETCH(QString, started);
        QFETCH(int, intervalSeconds);
        QFETCH(int, firstSampleAfter);
        QFETCH(bool, waitsForAlarm);
        QFETCH(int, missionCounter);
        QFETCH(int, deviceCountBefore);
        // A fixed line clock, so the expected counts below do not depend on when the test runs.
        const QDateTime now(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
        // The logger fragment from the data row is spliced into a scenario with a single logger at
        // 21.0 degrees.
        const QByteArray json = QStringLiteral(R"({"clock": "%1", "adapter": {}, "loggers": [
            {"serial": "000000000042", "temperature": 21.0, %2}]})")
                                    .arg(now.toString(Qt::ISODate), logger)
                                    .toUtf8();
        QString error;
        std::shared_ptr<SimLine> line = SimScenario::fromJson(json, &error);
        QVERIFY2(line, qPrintable(error));

        // The counters are 24 bits wide.
        const qint64 taken
            = (QDateTime::fromString(started, Qt::ISODate).secsTo(now) - firstSampleAfter) / intervalSeconds + 1;
        // Worked for the DS1922L row: 1970-01-01 to 2024-05-01 10:00 UTC is 1,714,557,600 s, so
        // taken = 1,714,557,601. Masked to 24 bits that is 3,281,569, and the device counter
        // expects (1200 + taken) & 0xFFFFFF = 3,282,769.
        const QByteArray memory = memoryOf(line->bus().chip(1));
        QCOMPARE(counter24(memory, missionCounter + 3), int((deviceCountBefore + taken) & 0xFFFFFF));
        // A mission still waiting for its alarm has taken no samples, yet the device counter above
        // still expects every interval since the start.
        QCOMPARE(counter24(memory, missionCounter), waitsForAlarm ? 0 : int(taken & 0xFFFFFF));

        // The models read the log the catching up left.
        OneWirePort::install(QStringLiteral("sim:old"), line);
        // The session picks its port from this variable, so it opens the line installed under that
        // name.
        qputenv("KVMORVANE_PORT", "sim:old");
        OneWireSession session;
        session.poll();
        QCOMPARE(session.deviceCount(), 1);
        TabletDevice& device = *session.device(0);
        bool finished = false;
        int percent = 0;
        // Every step must succeed until the reader reports the end of memory.
        while (!finished)
            QVERIFY(device.readNext(&finished, &percent));
        device.decode();
        // A mission waiting for an alarm has no samples to check.
        if (!waitsForAlarm) {
            const TabletDevice::Channel* temperature = device.channel(0);
            QVERIFY(temperature);
            // With counters in the millions the log keeps only its capacity, so the decoded count
            // is the smaller of the two.
            QCOMPARE(temperature->values.size(), std::min(device.missionSampleCount(), device.logCapacity()));
            // The newest sample must be the scenario's 21.0 within half a degree.
            QVERIFY(qAbs(temperature->values.last() - 21.0) < 0.5);
        }
        OneWirePort::install(QStringLiteral("sim:old"), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestOldMissions)
#include "tst_OldMissions.moc"
