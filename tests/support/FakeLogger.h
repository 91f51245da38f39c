#pragma once

#include "onewire/TabletDevice.h"

#include <QTimeZone>

#include <cmath>

/// A logger whose every recorded answer is a public field, so a test can shape exactly the
/// device a snapshot or a report is made from. The defaults describe a finished mission of three
/// samples logging temperature and humidity; withoutLog() gives a logger that logged nothing yet.
class FakeLogger : public TabletDevice
{
public:
    static RomCode makeRom(quint8 family, quint64 serial)
    {
        QByteArray bytes(1, char(family));
        for (int i = 0; i < 6; ++i)
            bytes.append(char((serial >> (8 * i)) & 0xFF));
        bytes.append(char(crc8(bytes)));
        return Rom::fromBytes(bytes);
    }

    static QDateTime at(int day, int hour, int minute, int second = 0)
    {
        return QDateTime(QDate(2021, 8, day), QTime(hour, minute, second));
    }

    /// Registered as the model of family FakeFamily in tests that open files.
    static constexpr int FakeFamily = 0x7E;
    static TabletDevice* create(const RomCode& rom, OneWireSession*) { return new FakeLogger(rom); }
    /// Like a model decoding a stored image; an image starting with "NONAME" decodes to no model.
    static TabletDevice* create(const RomCode& rom, const QByteArray& memoryImage)
    {
        auto* logger = new FakeLogger(rom);
        logger->image = memoryImage;
        if (memoryImage.startsWith("NONAME"))
            logger->model.clear();
        return logger;
    }
    /// Like a model's memory: an image shorter than FakeImageSize cannot be decoded.
    static constexpr int FakeImageSize = 16;
    static int requiredImageSize(const QByteArray&) { return FakeImageSize; }

    explicit FakeLogger(const RomCode& rom = makeRom(0x41, 0x0000012345AB)) : TabletDevice(rom, nullptr)
    {
        for (int i = 0; i < 64; ++i)
            image.append(char(i * 7));
        tRange = Range([](int raw) { return raw / 2.0 - 40.0; },
                                 [](double value) { return int((value + 40.0) * 2.0); },
                                 -40.0, 85.0, 0.5, true, 0, 250, 0);
        hRange = Range([](int raw) { return raw / 10.0; }, [](double value) { return int(value * 10.0); },
                              0.0, 100.0, 0.1, true, 0, 1000, 0);

        Channel t;
        t.name = QStringLiteral("Температурные замеры");
        t.kind = 1;
        t.values = {23.5, 24.0, 31.0};
        t.hasThresholds = true;
        t.lowThreshold = 2.0;
        t.highThreshold = 30.0;
        computeStatistics(t);
        Channel h;
        h.name = QStringLiteral("Замеры влажности");
        h.kind = 2;
        h.values = {45.5, 50.0, 55.0};
        h.lowThreshold = 20.0;
        h.highThreshold = 80.0;
        computeStatistics(h);
        channels = {t, h};
    }

    /// A stopped DS1922L that logged nothing and keeps no statistics; logSamples() fills it.
    static FakeLogger withoutLog()
    {
        FakeLogger logger(Rom::fromBytes(QByteArray::fromHex("4123456789ABCD00")));
        logger.image.clear();
        logger.family = QStringLiteral("KV-2 (DS1922)");
        logger.model = QStringLiteral("KV-2L (DS1922L-F5)");
        logger.stateText.clear();
        logger.missionEnd = QDateTime();
        logger.temperature = false;
        logger.tRange = Range([](int code) { return code / 2.0 - 41.0; },
                              [](double value) { return int((value + 41.0) * 2); },
                              -40.0, 85.0, 0.0625, true, 0, 255, 0);
        logger.temperatureCodes = {122, 132};
        logger.temperatureHigh = false;
        logger.humidity = false;
        logger.hRange = Range([](int code) { return code * 0.5; }, [](double value) { return int(value * 2); },
                              0.0, 100.0, 0.0625, true, 0, 255, 0);
        logger.humidityCodes = {60, 120};
        logger.humidityLow = false;
        logger.capacity = 8192;
        logger.missionSamples = 0;
        logger.deviceSamples = 12345;
        logger.delay = 3600;
        logger.lastSample = logger.firstSample;
        logger.statistics = false;
        logger.channels.clear();
        logger.histogramOn = false;
        logger.histogramCounts.clear();
        logger.bins.clear();
        logger.alarmsOn = false;
        logger.alarms.clear();
        logger.commentText = QStringLiteral("Склад №2");
        return logger;
    }

    /// Logs `count` samples of each quantity switched on, `interval` apart from the first
    /// sample, with statistics when any quantity is logged.
    void logSamples(int count, bool withTemperature, bool withHumidity)
    {
        temperature = withTemperature;
        humidity = withHumidity;
        missionSamples = count;
        lastSample = firstSample.addSecs(qint64(interval) * qMax(count - 1, 0));
        channels.clear();
        if (withTemperature)
            channels << sineChannel(1, count, 21.5, 4.0, 20.0, 25.0);
        if (withHumidity)
            channels << sineChannel(2, count, 45.0, 20.0, 30.0, 60.0);
        statistics = !channels.isEmpty();
    }

    const QByteArray& memoryImage() const override { return image; }
    QString familyName() const override { return family; }
    QString modelName() const override { return model; }
    QDateTime deviceTime() const override { return clock; }
    QDateTime clockSetTime() const override { return QDateTime(); }
    bool setClockSetTime(const QDateTime&) override { return false; }
    QString missionStateText() const override { return stateText; }
    bool isMissionRunning() const override { return running; }
    bool startMission() override { return false; }
    bool stopMission() override { return false; }
    QDateTime missionStartTime() const override { return missionStart; }
    QDateTime missionEndTime() const override { return missionEnd; }

    bool logsTemperature() const override { return temperature; }
    const Range& temperatureRange() const override { return tRange; }
    Thresholds temperatureThresholds() const override { return temperatureCodes; }
    bool temperatureHighAlarm() const override { return temperatureHigh; }
    bool temperatureLowAlarm() const override { return temperatureLow; }
    bool logsHumidity() const override { return humidity; }
    const Range& humidityRange() const override { return hRange; }
    Thresholds humidityThresholds() const override { return humidityCodes; }
    bool humidityHighAlarm() const override { return humidityHigh; }
    bool humidityLowAlarm() const override { return humidityLow; }

    bool isLogValid() const override { return logValid; }
    bool isLogOverflowed() const override { return overflowed; }
    int logCapacity() const override { return capacity; }
    int missionSampleCount() const override { return missionSamples; }
    int deviceSampleCount() const override { return deviceSamples; }
    int sampleInterval() const override { return interval; }
    int startDelay() const override { return delay; }
    bool isRollover() const override { return rollover; }
    QDateTime firstSampleTime() const override { return firstSample; }
    QDateTime lastSampleTime() const override { return lastSample; }

    bool hasStatistics() const override { return statistics; }
    QDateTime logStartTime() const override { return firstSample; }
    int logInterval() const override { return interval; }
    int channelCount() const override { return channels.size() + missingChannels; }
    const Channel* channel(int index) const override
    {
        return index >= 0 && index < channels.size() ? &channels.at(index) : nullptr;
    }

    bool hasHistogram() const override { return histogramOn; }
    QString histogramName() const override { return QStringLiteral("Гистограмма температуры"); }
    int histogramKind() const override { return 1; }
    const QVector<double>* histogram() const override { return histogramCounts.isEmpty() ? nullptr : &histogramCounts; }
    const QVector<QPair<double, double>>* histogramBins() const override { return bins.isEmpty() ? nullptr : &bins; }
    bool hasAlarmList() const override { return alarmsOn; }
    const QStringList* alarmStamps() const override { return alarms.isEmpty() ? nullptr : &alarms; }

    bool isWritable() const override { return writable; }
    QString comment() const override { return commentText; }

    QByteArray image;
    QString family = QStringLiteral("KV-2 (DS1923)");
    QString model = QStringLiteral("KV-2H (DS1923-F5)");
    QDateTime clock = at(31, 14, 5, 9);
    QString stateText = QStringLiteral("Миссия завершена");
    bool running = false;
    QDateTime missionStart = at(30, 10, 0);
    QDateTime missionEnd = at(30, 10, 20);

    bool temperature = true;
    Range tRange;
    Thresholds temperatureCodes{84, 140};
    bool temperatureHigh = true;
    bool temperatureLow = false;
    bool humidity = true;
    Range hRange;
    Thresholds humidityCodes{200, 800};
    bool humidityHigh = false;
    bool humidityLow = true;

    bool logValid = true;
    bool overflowed = false;
    int capacity = 4096;
    int missionSamples = 3;
    int deviceSamples = 1234;
    int interval = 600;
    int delay = 60;
    bool rollover = false;
    QDateTime firstSample = at(30, 10, 0);
    QDateTime lastSample = at(30, 10, 20);

    bool statistics = true;
    QVector<Channel> channels;
    /// Indexes past the real channels for which channel() answers null.
    int missingChannels = 0;

    bool histogramOn = true;
    QVector<double> histogramCounts{1, 2};
    QVector<QPair<double, double>> bins{{22.0, 24.0}, {24.0, 32.0}};
    bool alarmsOn = true;
    QStringList alarms{QStringLiteral("Тип"), QStringLiteral("Начало"), QStringLiteral("Длительность"),
                       QStringLiteral("Высокая"), QStringLiteral("30.08.2021 10:20"), QStringLiteral("1")};

    bool writable = true;
    QString commentText = QStringLiteral("Склад \"Север\"");

private:
    static Channel sineChannel(int kind, int count, double middle, double swing, double low, double high)
    {
        Channel channel;
        channel.kind = kind;
        channel.name = kind == 1 ? QStringLiteral("Температурные замеры") : QStringLiteral("Замеры влажности");
        for (int i = 0; i < count; ++i)
            channel.values << middle + swing * std::sin(i / 40.0);
        channel.hasThresholds = true;
        channel.lowThreshold = low;
        channel.highThreshold = high;
        computeStatistics(channel);
        return channel;
    }
};
