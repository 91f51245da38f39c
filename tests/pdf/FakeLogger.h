/*
 * Implements every TabletDevice query by returning a public field or a constant, so a test sets
 * only the fields its case needs before handing the object to report code. The setter and the
 * mission controls change nothing and return false. logSamples fills the channel list together
 * with the flags and sample count that describe it. lastSampleTime is computed from firstSample,
 * interval and missionSamples rather than stored, so those three cannot disagree.
 */
#pragma once

#include <cmath>

#include "onewire/TabletDevice.h"

// A logger whose answers the test sets directly: every value the report reads is a field.
class FakeLogger : public TabletDevice
{
public:
    // The ROM is built from fixed hex bytes, so every report sees the same device identity; the
    // second base argument is null.
    FakeLogger() : TabletDevice(Rom::fromBytes(QByteArray::fromHex("4123456789ABCD00")), nullptr) {}

    const QByteArray& memoryImage() const override { return image; }
    QString familyName() const override { return QStringLiteral("KV-2 (DS1922)"); }
    QString modelName() const override { return model; }
    QDateTime deviceTime() const override { return clock; }
    QDateTime clockSetTime() const override { return {}; }
    // Refuses the write and leaves clockSetTime empty, as startMission and stopMission below also
    // refuse.
    bool setClockSetTime(const QDateTime&) override { return false; }
    QString missionStateText() const override { return {}; }
    bool isMissionRunning() const override { return running; }
    bool startMission() override { return false; }
    bool stopMission() override { return false; }
    QDateTime missionStartTime() const override { return missionStart; }
    QDateTime missionEndTime() const override { return {}; }
    bool logsTemperature() const override { return temperature; }
    const Range& temperatureRange() const override { return temperatureRangeValue; }
    Thresholds temperatureThresholds() const override { return temperatureCodes; }
    bool logsHumidity() const override { return humidity; }
    const Range& humidityRange() const override { return humidityRangeValue; }
    Thresholds humidityThresholds() const override { return humidityCodes; }
    bool isLogValid() const override { return true; }
    bool isLogOverflowed() const override { return overflowed; }
    int logCapacity() const override { return capacity; }
    int missionSampleCount() const override { return missionSamples; }
    int deviceSampleCount() const override { return deviceSamples; }
    int sampleInterval() const override { return interval; }
    int startDelay() const override { return delay; }
    bool isRollover() const override { return rollover; }
    QDateTime firstSampleTime() const override { return firstSample; }
    QDateTime lastSampleTime() const override
    {
        // Example: 433 samples at 600 s end 432 × 600 = 259200 s after the first sample; zero or
        // one sample gives firstSample itself. The qint64 cast keeps the product from overflowing
        // int on long missions.
        return firstSample.addSecs(qint64(interval) * qMax(missionSamples - 1, 0));
    }
    // True only after logSamples has added at least one channel; a fresh logger reports no
    // statistics.
    bool hasStatistics() const override { return !channels.isEmpty(); }
    QDateTime logStartTime() const override { return firstSample; }
    int logInterval() const override { return interval; }
    int channelCount() const override { return channels.size(); }
    const Channel* channel(int index) const override
    {
        // An index outside the list yields nullptr instead of failing.
        return index >= 0 && index < channels.size() ? &channels[index] : nullptr;
    }
    bool isWritable() const override { return true; }
    QString comment() const override { return commentText; }

    /// Logs `count` samples of each quantity switched on, with statistics.
    void logSamples(int count, bool withTemperature, bool withHumidity)
    {
        // Replaces whatever an earlier call logged, so calling twice leaves only the second set of
        // channels.
        temperature = withTemperature;
        humidity = withHumidity;
        missionSamples = count;
        channels.clear();
        // Temperature swings from 17.5 to 25.5 around thresholds 20 and 25, so a long enough run
        // crosses both limits.
        if (withTemperature)
            channels << makeChannel(1, count, 21.5, 4.0, 20.0, 25.0);
        // Humidity swings from 25 to 65 around thresholds 30 and 60, crossing both in the same
        // way.
        if (withHumidity)
            channels << makeChannel(2, count, 45.0, 20.0, 30.0, 60.0);
    }

    QByteArray image;
    QString model = QStringLiteral("KV-2L (DS1922L-F5)");
    QDateTime clock{QDate(2021, 8, 31), QTime(14, 5, 9)};
    bool running = false;
    QDateTime missionStart{QDate(2021, 8, 30), QTime(10, 0)};
    bool temperature = false;
    // Codes and values convert both ways: code 122 gives 122 / 2 − 41 = 20.0 and code 132 gives
    // 25.0, the temperature channel's thresholds. The int conversion truncates, so 20.3 becomes
    // code 122.
    Range temperatureRangeValue{[](int code) { return code / 2.0 - 41.0; },
                                [](double value) { return int((value + 41.0) * 2); },
                                -40.0, 85.0, 0.0625, true, 0, 255, 0};
    Thresholds temperatureCodes{122, 132};
    bool humidity = false;
    Range humidityRangeValue{[](int code) { return code * 0.5; },
                             [](double value) { return int(value * 2); },
                             0.0, 100.0, 0.0625, true, 0, 255, 0};
    // At half a unit per code, codes 60 and 120 stand for 30 and 60, the humidity channel's
    // thresholds.
    Thresholds humidityCodes{60, 120};
    bool overflowed = false;
    int capacity = 8192;
    int missionSamples = 0;
    int deviceSamples = 12345;
    int interval = 600;
    int delay = 3600;
    bool rollover = false;
    QDateTime firstSample{QDate(2021, 8, 30), QTime(10, 0)};
    QVector<Channel> channels;
    QString commentText = QStringLiteral("Склад №2");

private:
    static Channel makeChannel(int kind, int count, double middle, double swing, double low,
                               double high)
    {
        Channel channel;
        channel.kind = kind;
        channel.name = kind == 1 ? QStringLiteral("Температурные замеры")
                                 : QStringLiteral("Замеры влажности");
        // sin(i / 40) repeats about every 251 samples, so shorter runs see only part of one wave.
        for (int i = 0; i < count; ++i)
            channel.values << middle + swing * std::sin(i / 40.0);
        channel.hasThresholds = true;
        channel.lowThreshold = low;
        channel.highThreshold = high;
        // Called last, once values and thresholds are in place, so whatever it derives sees the
        // finished channel.
        computeStatistics(channel);
        return channel;
    }
};
