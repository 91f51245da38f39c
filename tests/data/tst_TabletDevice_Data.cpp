/*
 * Checks that TabletDevice_Data, built from a pointer to a device, becomes a standalone snapshot
 * of what that device answers. Each test sets up a FakeLogger, changes the fields under test,
 * builds the snapshot, and checks it against the fake through compareAnswers or against fixed
 * values. The cases cover copying a copy, reading after the source is gone, padding of the memory
 * image, flags that stop parts from being copied, parts the device cannot supply, a null source,
 * and the snapshot refusing to act as a live logger.
 */
#include "DeviceAnswers.h"
#include "data/TabletDevice_Data.h"
#include "tests/support/FakeLogger.h"

#include <QtTest>

#include <memory>

using DeviceAnswers::compareAnswers;

// Registers FakeLogger with the meta-type system so a data table column can carry it by value and
// QFETCH can copy it out.
Q_DECLARE_METATYPE(FakeLogger)

class tst_TabletDevice_Data : public QObject
{
    Q_OBJECT

private slots:
    void copiesEveryAnswer_data()
    {
        QTest::addColumn<FakeLogger>("logger");
        QTest::newRow("finished mission") << FakeLogger();
        // The flags a finished mission leaves false, so a field left out of the copy shows.
        FakeLogger raised;
        raised.fields.isMissionRunning = true;
        raised.fields.temperatureLowAlarm = true;
        raised.fields.humidityHighAlarm = true;
        raised.fields.isCalibrationDamaged = true;
        raised.fields.isLogOverflowed = true;
        raised.fields.isRollover = true;
        QTest::newRow("raised flags") << raised;
    }

    void copiesEveryAnswer()
    {
        QFETCH(FakeLogger, logger);
        const TabletDevice_Data snapshot(&logger);
        compareAnswers(logger, snapshot);
        // A fresh snapshot reports itself as a snapshot and carries no valid save time.
        QVERIFY(snapshot.isSnapshot());
        QVERIFY(!snapshot.saveTime().isValid());
    }

    void snapshotOfSnapshotEqualsFirst()
    {
        const FakeLogger logger;
        const TabletDevice_Data first(&logger);
        // A snapshot is itself accepted as a source, so copying it must give the same answers as
        // the first copy.
        const TabletDevice_Data second(&first);
        compareAnswers(first, second);
    }

    // The conversions are copied: the snapshot holds nothing of the device it came from.
    void outlivesItsSource()
    {
        auto logger = std::make_unique<FakeLogger>();
        const TabletDevice_Data snapshot(logger.get());
        // Destroys the fake before any read, so the two checks below pass only if the snapshot
        // keeps its own conversions and channel values.
        logger.reset();
        QCOMPARE(snapshot.temperatureRange().toValue(84), 2.0);
        QCOMPARE(snapshot.channel(0)->values.size(), 3);
    }

    void lengthensImageToWholeBlocks()
    {
        FakeLogger logger;
        logger.image = QByteArray(70, '\x5A');
        const TabletDevice_Data snapshot(&logger);
        // The 70 image bytes come back unchanged, followed by 10 zero bytes, making 80.
        QCOMPARE(snapshot.memoryImage(), QByteArray(70, '\x5A') + QByteArray(10, '\0'));
    }

    void copiesOnlyWhatTheFlagsAllow()
    {
        FakeLogger logger;
        logger.fields.logsHumidity = false;
        logger.fields.isLogValid = false;
        logger.fields.isWritable = false;
        // With the humidity, log and writable flags off, each part they guard should come back at
        // its empty or default value rather than as the fake holds it.
        const TabletDevice_Data snapshot(&logger);

        QVERIFY(!snapshot.logsHumidity());
        QCOMPARE(snapshot.humidityThresholds().low, 0);
        QCOMPARE(snapshot.humidityThresholds().high, 100);
        QVERIFY(!snapshot.humidityLowAlarm());
        QVERIFY(!snapshot.humidityRange().toValue);
        QVERIFY(!snapshot.isLogValid());
        QCOMPARE(snapshot.logCapacity(), 0);
        QCOMPARE(snapshot.sampleInterval(), 0);
        QVERIFY(!snapshot.firstSampleTime().isValid());
        QVERIFY(!snapshot.isWritable());
        QVERIFY(snapshot.comment().isEmpty());
        // Statistics do not depend on the log flag.
        QCOMPARE(snapshot.channelCount(), 2);
    }

    void dropsWhatTheDeviceCannotHandOut()
    {
        FakeLogger logger;
        logger.channels.clear();
        logger.missingChannels = 2;
        logger.fields.histogramBins.clear();
        logger.fields.alarmStamps.clear();
        // No channels, two of them withheld, no histogram bins and no alarm stamps: each getter
        // should report absence, with null pointers for the histogram and the alarm list.
        const TabletDevice_Data snapshot(&logger);

        QVERIFY(!snapshot.hasStatistics());
        QCOMPARE(snapshot.channelCount(), 0);
        QVERIFY(!snapshot.hasHistogram());
        QVERIFY(!snapshot.histogram());
        QVERIFY(!snapshot.hasAlarmList());
        QVERIFY(!snapshot.alarmStamps());
    }

    void skipsChannelsTheDeviceDoesNotReturn()
    {
        FakeLogger logger;
        logger.missingChannels = 1;
        const TabletDevice_Data snapshot(&logger);
        QCOMPARE(snapshot.channelCount(), 2);
        // Indexes past the end or below zero give a null pointer rather than a channel.
        QVERIFY(!snapshot.channel(2));
        QVERIFY(!snapshot.channel(-1));
    }

    void snapshotOfNoDeviceIsEmpty()
    {
        // A null source gives the defaults checked here instead of failing, and the result still
        // counts as a snapshot.
        const TabletDevice_Data snapshot(nullptr);
        QVERIFY(snapshot.modelName().isEmpty());
        QCOMPARE(snapshot.rom, RomCode(8, 0));
        QVERIFY(snapshot.memoryImage().isEmpty());
        QCOMPARE(snapshot.temperatureThresholds().high, 100);
        QVERIFY(snapshot.isSnapshot());
    }

    // Next-mission values with a recorded counterpart answer with the recording; everything
    // that would act on a logger does nothing.
    void answersAsAFrozenLogger()
    {
        const FakeLogger logger;
        TabletDevice_Data snapshot(&logger);
        QCOMPARE(snapshot.newSampleInterval(), 600);
        QCOMPARE(snapshot.newStartDelay(), 60);
        QCOMPARE(snapshot.newLogCapacity(), 4096);
        QCOMPARE(snapshot.newRollover(), false);
        QCOMPARE(snapshot.newTemperatureThresholds().high, 140);
        QCOMPARE(snapshot.newHumidityThresholds().low, 200);
        QCOMPARE(snapshot.newTemperatureRange().step, 0.5);
        QCOMPARE(snapshot.newHumidityRange().max, 100.0);

        bool finished = false;
        int percent = 0;
        QVERIFY(!snapshot.isDevice());
        QVERIFY(!snapshot.readNext(&finished, &percent));
        QVERIFY(!snapshot.startMission());
        QVERIFY(!snapshot.stopMission());
        QVERIFY(!snapshot.setClockStopped(true));
        QVERIFY(!snapshot.setClockSetTime(QDateTime::currentDateTime()));
        // A write gives back an empty result, and the recorded comment stays as it was.
        QVERIFY(snapshot.writeComment(QStringLiteral("x")).isEmpty());
        QCOMPARE(snapshot.comment(), logger.fields.comment);
        QVERIFY(!snapshot.readTime().isValid());
        QVERIFY(!snapshot.newMissionStartTime().isValid());
        QVERIFY(snapshot.channelModeNames().isEmpty());
    }
};

// Builds a main with a non-GUI application object; the moc include supplies the meta-object code
// for the class declared in this file.
QTEST_GUILESS_MAIN(tst_TabletDevice_Data)
#include "tst_TabletDevice_Data.moc"
