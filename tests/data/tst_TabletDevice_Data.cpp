#include "FakeLogger.h"
#include "data/TabletDevice_Data.h"

#include <QtTest>

#include <memory>

class tst_TabletDevice_Data : public QObject
{
    Q_OBJECT

    static void compareRanges(const TabletDevice::Range& a, const TabletDevice::Range& b)
    {
        QCOMPARE(a.min, b.min);
        QCOMPARE(a.max, b.max);
        QCOMPARE(a.step, b.step);
        QCOMPARE(a.clamp, b.clamp);
        QCOMPARE(a.rawMin, b.rawMin);
        QCOMPARE(a.rawMax, b.rawMax);
        QCOMPARE(a.thresholdShift, b.thresholdShift);
        QCOMPARE(bool(a.toValue), bool(b.toValue));
        QCOMPARE(bool(a.toRaw), bool(b.toRaw));
        if (a.toValue) {
            for (int raw : {a.rawMin, (a.rawMin + a.rawMax) / 2, a.rawMax})
                QCOMPARE(a.toValue(raw), b.toValue(raw));
            QCOMPARE(a.toRaw(a.max), b.toRaw(b.max));
        }
    }

    static void compareChannels(const TabletDevice::Channel& a, const TabletDevice::Channel& b)
    {
        QCOMPARE(a.name, b.name);
        QCOMPARE(a.kind, b.kind);
        QCOMPARE(a.values, b.values);
        QCOMPARE(a.hasThresholds, b.hasThresholds);
        QCOMPARE(a.lowThreshold, b.lowThreshold);
        QCOMPARE(a.highThreshold, b.highThreshold);
        QCOMPARE(a.minimum, b.minimum);
        QCOMPARE(a.maximum, b.maximum);
        QCOMPARE(a.average, b.average);
        QCOMPARE(a.lowViolations, b.lowViolations);
        QCOMPARE(a.highViolations, b.highViolations);
        QCOMPARE(a.longestLowRun, b.longestLowRun);
        QCOMPARE(a.longestHighRun, b.longestHighRun);
        QCOMPARE(a.totalLowRun, b.totalLowRun);
        QCOMPARE(a.totalHighRun, b.totalHighRun);
    }

    // Every answer a snapshot copies, compared between two devices.
    static void compareAnswers(const TabletDevice& a, const TabletDevice& b)
    {
        QCOMPARE(a.rom, b.rom);
        QCOMPARE(a.memoryImage(), b.memoryImage());
        QCOMPARE(a.familyName(), b.familyName());
        QCOMPARE(a.modelName(), b.modelName());
        QCOMPARE(a.deviceTime(), b.deviceTime());
        QCOMPARE(a.missionStateText(), b.missionStateText());
        QCOMPARE(a.isMissionRunning(), b.isMissionRunning());
        QCOMPARE(a.missionStartTime(), b.missionStartTime());
        QCOMPARE(a.missionEndTime(), b.missionEndTime());
        QCOMPARE(a.logsTemperature(), b.logsTemperature());
        compareRanges(a.temperatureRange(), b.temperatureRange());
        QCOMPARE(a.temperatureThresholds().low, b.temperatureThresholds().low);
        QCOMPARE(a.temperatureThresholds().high, b.temperatureThresholds().high);
        QCOMPARE(a.temperatureHighAlarm(), b.temperatureHighAlarm());
        QCOMPARE(a.temperatureLowAlarm(), b.temperatureLowAlarm());
        QCOMPARE(a.logsHumidity(), b.logsHumidity());
        compareRanges(a.humidityRange(), b.humidityRange());
        QCOMPARE(a.humidityThresholds().low, b.humidityThresholds().low);
        QCOMPARE(a.humidityThresholds().high, b.humidityThresholds().high);
        QCOMPARE(a.humidityHighAlarm(), b.humidityHighAlarm());
        QCOMPARE(a.humidityLowAlarm(), b.humidityLowAlarm());
        QCOMPARE(a.isLogValid(), b.isLogValid());
        QCOMPARE(a.isLogOverflowed(), b.isLogOverflowed());
        QCOMPARE(a.logCapacity(), b.logCapacity());
        QCOMPARE(a.missionSampleCount(), b.missionSampleCount());
        QCOMPARE(a.deviceSampleCount(), b.deviceSampleCount());
        QCOMPARE(a.sampleInterval(), b.sampleInterval());
        QCOMPARE(a.startDelay(), b.startDelay());
        QCOMPARE(a.isRollover(), b.isRollover());
        QCOMPARE(a.firstSampleTime(), b.firstSampleTime());
        QCOMPARE(a.lastSampleTime(), b.lastSampleTime());
        QCOMPARE(a.hasStatistics(), b.hasStatistics());
        QCOMPARE(a.logStartTime(), b.logStartTime());
        QCOMPARE(a.logInterval(), b.logInterval());
        QCOMPARE(a.channelCount(), b.channelCount());
        for (int i = 0; i < a.channelCount(); ++i)
            compareChannels(*a.channel(i), *b.channel(i));
        QCOMPARE(a.hasHistogram(), b.hasHistogram());
        QCOMPARE(a.histogramName(), b.histogramName());
        QCOMPARE(a.histogramKind(), b.histogramKind());
        QCOMPARE(bool(a.histogram()), bool(b.histogram()));
        if (a.histogram())
            QCOMPARE(*a.histogram(), *b.histogram());
        QCOMPARE(bool(a.histogramBins()), bool(b.histogramBins()));
        if (a.histogramBins())
            QCOMPARE(*a.histogramBins(), *b.histogramBins());
        QCOMPARE(a.hasAlarmList(), b.hasAlarmList());
        QCOMPARE(bool(a.alarmStamps()), bool(b.alarmStamps()));
        if (a.alarmStamps())
            QCOMPARE(*a.alarmStamps(), *b.alarmStamps());
        QCOMPARE(a.isWritable(), b.isWritable());
        QCOMPARE(a.comment(), b.comment());
    }

private slots:
    void copiesEveryAnswer()
    {
        const FakeLogger logger;
        const TabletDevice_Data snapshot(&logger);
        compareAnswers(logger, snapshot);
        QVERIFY(snapshot.isSnapshot());
        QVERIFY(!snapshot.saveTime().isValid());
    }

    void snapshotOfSnapshotEqualsFirst()
    {
        const FakeLogger logger;
        const TabletDevice_Data first(&logger);
        const TabletDevice_Data second(&first);
        compareAnswers(first, second);
    }

    // The conversions are copied: the snapshot holds nothing of the device it came from.
    void outlivesItsSource()
    {
        auto logger = std::make_unique<FakeLogger>();
        const TabletDevice_Data snapshot(logger.get());
        logger.reset();
        QCOMPARE(snapshot.temperatureRange().toValue(84), 2.0);
        QCOMPARE(snapshot.channel(0)->values.size(), 3);
    }

    void lengthensImageToWholeBlocks()
    {
        FakeLogger logger;
        logger.image = QByteArray(70, '\x5A');
        const TabletDevice_Data snapshot(&logger);
        QCOMPARE(snapshot.memoryImage(), QByteArray(70, '\x5A') + QByteArray(10, '\0'));
    }

    void copiesOnlyWhatTheFlagsAllow()
    {
        FakeLogger logger;
        logger.humidity = false;
        logger.logValid = false;
        logger.writable = false;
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
        logger.bins.clear();
        logger.alarms.clear();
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
        QVERIFY(!snapshot.channel(2));
        QVERIFY(!snapshot.channel(-1));
    }

    void snapshotOfNoDeviceIsEmpty()
    {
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
        QVERIFY(snapshot.writeComment(QStringLiteral("x")).isEmpty());
        QCOMPARE(snapshot.comment(), logger.commentText);
        QVERIFY(!snapshot.readTime().isValid());
        QVERIFY(!snapshot.newMissionStartTime().isValid());
        QVERIFY(snapshot.channelModeNames().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_TabletDevice_Data)
#include "tst_TabletDevice_Data.moc"
