#pragma once

#include "data/KvlFormat.h"
#include "onewire/TabletDevice.h"

#include <QtTest>

// Comparisons of what two devices answer, for tests of snapshots. They report through QCOMPARE,
// so a caller checks QTest::currentTestFailed() afterwards.

namespace DeviceAnswers {

inline void compareRanges(const TabletDevice::Range& a, const TabletDevice::Range& b)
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

inline void compareChannels(const TabletDevice::Channel& a, const TabletDevice::Channel& b)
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

/// Every answer a snapshot copies, compared between two devices.
inline void compareAnswers(const TabletDevice& a, const TabletDevice& b)
{
    QCOMPARE(a.rom, b.rom);
    // A snapshot keeps the image lengthened to whole cipher blocks.
    QCOMPARE(KvlFormat::toWholeBlocks(a.memoryImage()), KvlFormat::toWholeBlocks(b.memoryImage()));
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
    QCOMPARE(a.isCalibrationDamaged(), b.isCalibrationDamaged());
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

} // namespace DeviceAnswers
