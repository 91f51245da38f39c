// Reading and decoding a DS1925 against its emulator on a virtual clock: identification, a read
// that stops at the last logged sample, a full log, known samples, the binary clock, passwords.
#include "tests/loggers/Ds1925Fixture.h"

#include "onewire/TabletDeviceFactory.h"
#include "tests/support/TestSettings.h"
#include "tests/support/ZoneScope.h"

#include <QtTest>

namespace {

// What the lower layers read in this test.
TestSettings settings;

} // namespace

// Reads DS1925 loggers from the emulator through the fixture and checks the decoded values, the
// image, the clock arithmetic and password handling.
class TestDs1925Read : public QObject
{
    Q_OBJECT

private slots:
    // Clears the shared settings password after every test, so the password set in
    // passwordProtectedReading does not reach the next one.
    void cleanup() { settings.setPassword(std::nullopt); }

    void identifiesTheLogger()
    {
        Ds1925Fixture line;
        TabletDevice_DS1925* device = line.device();
        QVERIFY(device);
        QCOMPARE(device->familyName(), QStringLiteral("VI-5 (DS1925)"));
        QCOMPARE(device->modelName(), QStringLiteral("VA-5V (DS1925L-F5)"));
        QVERIFY(device->isDevice());
        QVERIFY(device->supportsPasswords());
        QVERIFY(device->canReadVoltage());
        // No memory has been read yet, so the image is not complete.
        QVERIFY(!device->isMemoryComplete());
    }

    void fullReadReproducesTheChipMemory()
    {
        Ds1925Fixture line;
        // The emulated temperature depends on virtual time only, rising from 10 °C and repeating
        // every 7 s, so each run logs the same samples.
        line.chip().setTemperatureSource([](qint64 ms) { return 10.0 + double(ms % 7000) / 1000.0; });
        line.chip().startMission({1, false, 0, true, false, 80, 120});
        // 95 virtual minutes give 96 samples, the first taken at the start; at 2 bytes each the
        // image ends at 0x1000 + 192.
        line.line.clock().advanceMs(qint64(95) * 60 * 1000);
        // Stop logging and the clock, so nothing changes while the memory is read.
        line.chip().pokeMemory(0x212, QByteArray(1, char(0)));
        line.chip().pokeMemory(0x215, QByteArray(1, char(0)));
        line.chip().pokeMemory(0x0000, QByteArrayLiteral("user data in the first page"));

        TabletDevice_DS1925* device = line.device();
        QVERIFY(Ds1925Fixture::readAll(*device));
        const QByteArray memory = line.chip().memory();
        QCOMPARE(device->memoryImage().size(), 0x1000 + 96 * 2);
        QCOMPARE(device->memoryImage(), memory.left(0x1000 + 96 * 2));
        QVERIFY(device->isMemoryComplete());
        QCOMPARE(device->missionSampleCount(), 96);
        QCOMPARE(device->channel(0)->values.size(), 96);
        QVERIFY(line.chip().violations().isEmpty());
    }

    void readStopsAtTheLastLoggedSample()
    {
        Ds1925Fixture line;
        // 1000 samples with high resolution, 2 bytes each, so the log ends at byte 1998..1999
        // after 0x1000; that is 6096 image bytes.
        line.storeMission(QVector<int>(1000, 0x7A00), true, 1700000000);
        TabletDevice_DS1925* device = line.device();
        // The read extent is cleared after the fixture set the chip up, so it measures only the
        // device's read.
        line.chip().clearReadExtent();

        int calls = 0;
        QVERIFY(Ds1925Fixture::readAll(*device, &calls));
        QCOMPARE(device->memoryImage().size(), 6096);
        // 128 pages of 32 bytes, then the 64-byte log pages up to the one holding sample 999.
        QCOMPARE(line.chip().readExtent(), 0x1000 + 32 * 64);
        QCOMPARE(calls, 128 + 32 + 1);
        QCOMPARE(device->channel(0)->values.size(), 1000);
    }

    void pageWithABadCrcIsReadAgain()
    {
        Ds1925Fixture line;
        line.storeMission(QVector<int>(300, 0x66), false, 1700000000);
        // 0x1000 / 32 = 128 register pages, so page 130 is the third page of the log.
        line.chip().injectCrcError(0x1000 / 32 + 2); // the third log page
        TabletDevice_DS1925* device = line.device();
        bool finished = false;
        int percent = 0;
        int lastPercent = 0;
        while (!finished) {
            QVERIFY(device->readNext(&finished, &percent));
            // Progress never goes backwards, even while the bad page is read again, and stays
            // within 0..100.
            QVERIFY(percent >= lastPercent && percent <= 100);
            lastPercent = percent;
        }
        QCOMPARE(percent, 100);
        // The image matches the chip despite the injected error: 300 one-byte samples after
        // 0x1000.
        QCOMPARE(device->memoryImage(), line.chip().memory().left(0x1000 + 300));
    }

    void fullLogReadsInFull()
    {
        Ds1925Fixture line;
        // 125440 one-byte codes fill the whole log at normal resolution.
        QVector<int> codes(125440);
        for (int i = 0; i < codes.size(); ++i)
            codes[i] = 60 + i % 100;
        line.storeMission(codes, false, 1700000000, 3);
        TabletDevice_DS1925* device = line.device();

        QVERIFY(Ds1925Fixture::readAll(*device));
        QCOMPARE(device->memoryImage().size(), TabletDevice_DS1925::fullImageSize);
        QCOMPARE(device->memoryImage().mid(0x1000), line.chip().memory().mid(0x1000));
        const TabletDevice::Channel* channel = device->channel(0);
        QCOMPARE(channel->values.size(), 125440);
        // The last code is 60 + 125439 % 100 = 99, and 99 * 0.5 - 41 = 8.5 °C.
        QCOMPARE(channel->values.last(), (60 + 125439 % 100) * 0.5 - 41.0);
        QVERIFY(!device->isLogOverflowed());
        // The last sample lies 125439 intervals of 180 s after the first.
        QCOMPARE(device->lastSampleTime(), device->firstSampleTime().addSecs(qint64(125439) * 180));
    }

    void decodesKnownSamples_data()
    {
        QTest::addColumn<bool>("highResolution");
        QTest::addColumn<QVector<int>>("codes");
        QTest::addColumn<QVector<double>>("values");
        // Normal codes decode as code * 0.5 - 41, so 0x7A = 122 gives 20.0; 16-bit codes as code /
        // 512 - 41, so 0x7A20 = 31264 gives 20.0625.
        QTest::newRow("8-bit") << false << QVector<int>{0x00, 0x52, 0x7A, 0x8C, 0xFC}
                               << QVector<double>{-41.0, 0.0, 20.0, 29.0, 85.0};
        QTest::newRow("16-bit") << true << QVector<int>{0x0000, 0x5200, 0x7A20, 0x8300, 0xFFE0}
                                << QVector<double>{-41.0, 0.0, 20.0625, 24.5, 86.9375};
    }
    void decodesKnownSamples()
    {
        QFETCH(bool, highResolution);
        QFETCH(QVector<int>, codes);
        QFETCH(QVector<double>, values);
        Ds1925Fixture line;
        line.storeMission(codes, highResolution, 1700000000);
        // The latest-temperature register is written little-endian, so 20 83 is 0x8320 = 33568,
        // and 33568 / 512 - 41 = 24.5625 °C.
        line.chip().pokeMemory(0x20C, QByteArray::fromHex("2083")); // latest 24.5625 °C
        TabletDevice_DS1925* device = line.device();
        QVERIFY(Ds1925Fixture::readAll(*device));

        const TabletDevice::Channel* channel = device->channel(0);
        QCOMPARE(channel->values, values);
        QCOMPARE(channel->lowThreshold, 0.0);
        QCOMPARE(channel->highThreshold, 9.0);
        QCOMPARE(channel->lowViolations, 1); // -41 and 0 form one run at or below 0 °C
        QCOMPARE(channel->longestLowRun, 2);
        // 20, 29 and 85 follow each other above the 9 °C threshold, so they make one high run.
        QCOMPARE(channel->highViolations, 1);
        QCOMPARE(device->currentTemperature(), 24.5625);
        QCOMPARE(device->logCapacity(), highResolution ? 62720 : 125440);
        QCOMPARE(device->temperatureRange().step, highResolution ? 0.0625 : 0.5);
        QCOMPARE(device->sampleInterval(), 600);
        QVERIFY(!device->isMissionRunning());
        QCOMPARE(device->missionStateText(), QStringLiteral("Миссия остановлена"));
        const QDateTime first = Ds1925Image::decodeTime(1700000000);
        QCOMPARE(device->firstSampleTime(), first);
        // Five samples 600 s apart, so the last lies four intervals after the first.
        QCOMPARE(device->lastSampleTime(), first.addSecs(4 * 600));
        QCOMPARE(device->missionEndTime(), first.addSecs(4 * 600));
        QCOMPARE(device->deviceSampleCount(), 5 + 7);

        // A stored image decodes the same way, and a shortened one gives no device.
        std::unique_ptr<TabletDevice> stored(TabletDeviceFactory::create(device->rom, device->memoryImage()));
        QVERIFY(stored);
        QCOMPARE(stored->channel(0)->values, values);
        QVERIFY(!TabletDeviceFactory::create(device->rom, device->memoryImage().left(0x1000)));
    }

    void clockCounts_data()
    {
        QTest::addColumn<quint32>("count");
        QTest::addColumn<QDateTime>("time");
        // Counts up to 946684800, the seconds from 1970 to 2000, are read from 2000 onwards; 100
        // gives 00:01:40 on 1 January 2000.
        QTest::newRow("from 2000") << quint32(100) << QDateTime(QDate(2000, 1, 1), QTime(0, 1, 40), Qt::LocalTime);
        QTest::newRow("last count from 2000")
            << quint32(946684800) << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime).addSecs(946684800);
        QTest::newRow("from 1970") << quint32(1700000000)
                                   << QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).addSecs(1700000000);
        // An all-ones counter decodes to an invalid time.
        QTest::newRow("none") << quint32(0xFFFFFFFF) << QDateTime();
    }
    void clockCounts()
    {
        QFETCH(quint32, count);
        QFETCH(QDateTime, time);
        const QDateTime decoded = Ds1925Image::decodeTime(count);
        QCOMPARE(decoded, time);
        if (count == 1700000000)
            QCOMPARE(decoded.date().year(), 2023);
        // encodeTime gives counts from 1970, so only those above 946684800 can round-trip.
        if (count >= 946684801 && decoded.isValid())
            QCOMPARE(Ds1925Image::encodeTime(decoded), count);
        // A time before 1970 encodes as 0.
        QCOMPARE(Ds1925Image::encodeTime(QDateTime(QDate(1969, 12, 31), QTime(12, 0), Qt::LocalTime)), 0u);
    }

    // The counter holds the local digits of the time it was set to, summer time included; a
    // count in the skipped hour is read with the offset before the change, one in the repeated
    // hour with the earlier offset.
    void clockCountsAreLocalDigits()
    {
        const ZoneScope berlin("Europe/Berlin");
        // Reading the text as UTC turns local clock digits into the counter value the chip would
        // hold for them.
        const auto digits = [](const QString& text) {
            return quint32(QDateTime::fromString(text + "Z", Qt::ISODate).toSecsSinceEpoch());
        };
        const auto instant = [](const QString& text) { return QDateTime::fromString(text + "Z", Qt::ISODate); };
        const quint32 summer = Ds1925Image::encodeTime(instant("2024-07-01T10:00:00"));
        // 10:00 UTC in July is 12:00 in Berlin summer time, and those local digits are what the
        // counter holds.
        QCOMPARE(summer, digits("2024-07-01T12:00:00"));
        QCOMPARE(Ds1925Image::decodeTime(summer), instant("2024-07-01T10:00:00"));
        // 02:30 on 31 March falls in the skipped hour and is read with the winter offset of one
        // hour, giving 01:30 UTC.
        QCOMPARE(Ds1925Image::decodeTime(digits("2024-03-31T02:30:00")), instant("2024-03-31T01:30:00"));
        // 02:30 on 27 October occurs twice and is read with the summer offset of two hours, giving
        // 00:30 UTC.
        QCOMPARE(Ds1925Image::decodeTime(digits("2024-10-27T02:30:00")), instant("2024-10-27T00:30:00"));
    }

    void deviceClockFollowsTheChip()
    {
        Ds1925Fixture line;
        const QDateTime now = line.line.clock().now();
        TabletDevice_DS1925* device = line.device();
        QVERIFY(device->readRegisters());
        // The device's time stays within one second of the virtual clock that drives the chip.
        QVERIFY(qAbs(device->deviceTime().secsTo(now)) <= 1);
        QVERIFY(!device->isClockStopped());
        QVERIFY(!device->isMemoryComplete());
    }

    void passwordProtectedReading()
    {
        Ds1925Fixture line;
        const QByteArray readPassword = QByteArrayLiteral("read1925");
        const QByteArray fullPassword = QByteArrayLiteral("full").leftJustified(8, char(0));
        line.chip().setPasswords(readPassword, fullPassword, true);
        line.storeMission({0x70, 0x71, 0x72}, false, 1700000000);

        // Without the password the logger cannot be identified, and the session gets a device
        // without a model name.
        TabletDevice_DS1925* device = line.device();
        QVERIFY(device);
        QVERIFY(device->modelName().isEmpty());
        QVERIFY(!device->readIdentity());
        // The failed identification leaves violations on the chip, so protection was in force.
        QVERIFY(!line.chip().violations().isEmpty());

        // With the settings store's password it reads, and says whose password it used.
        settings.setPassword(readPassword);
        QVERIFY(device->readIdentity());
        QVERIFY(device->usesSettingsPasswords());
        QVERIFY(Ds1925Fixture::readAll(*device));
        QVERIFY(device->isPasswordEnabled());
        // 0x70 = 112 gives 112 * 0.5 - 41 = 15.0 °C, and each further code adds 0.5.
        QCOMPARE(device->channel(0)->values, (QVector<double>{15.0, 15.5, 16.0}));

        // A wrong stored password fails the read instead of giving wrong data.
        settings.setPassword(QByteArrayLiteral("wrong"));
        // The data is cleared so that readNext starts a new read with the wrong password now in
        // the settings store.
        device->clearData();
        bool finished = false;
        int percent = 0;
        QVERIFY(!device->readNext(&finished, &percent));
    }
};

QTEST_GUILESS_MAIN(TestDs1925Read)
#include "tst_ds1925read.moc"
