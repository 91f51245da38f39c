#pragma once

#include "onewire/LoggerFields.h"
#include "onewire/TabletDevice.h"

#include <QTimeZone>

#include <cmath>

/// A logger whose every recorded answer is public (the table's fields in `fields`, the image and
/// the channels beside them), so a test can shape exactly the device a snapshot or a report is
/// made from. The defaults describe a finished mission of three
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
            logger->fields.modelName.clear();
        return logger;
    }
    /// Like a model's memory: an image shorter than FakeImageSize cannot be decoded.
    static constexpr int FakeImageSize = 16;
    static int requiredImageSize(const QByteArray&) { return FakeImageSize; }

    explicit FakeLogger(const RomCode& rom = makeRom(0x41, 0x0000012345AB))
        : TabletDevice(rom, nullptr)
    {
        for (int i = 0; i < 64; ++i)
            image.append(char(i * 7));
        fields.familyName = QStringLiteral("KV-2 (DS1923)");
        fields.modelName = QStringLiteral("KV-2H (DS1923-F5)");
        fields.deviceTime = at(31, 14, 5, 9);
        fields.missionStateText = QStringLiteral("Миссия завершена");
        fields.missionStartTime = at(30, 10, 0);
        fields.missionEndTime = at(30, 10, 20);

        fields.logsTemperature = true;
        fields.temperatureRange
            = Range([](int raw) { return raw / 2.0 - 40.0; }, [](double value) { return int((value + 40.0) * 2.0); },
                    -40.0, 85.0, 0.5, true, 0, 250, 0);
        fields.temperatureThresholds = {84, 140};
        fields.temperatureHighAlarm = true;
        fields.logsHumidity = true;
        fields.humidityRange = Range([](int raw) { return raw / 10.0; }, [](double value) { return int(value * 10.0); },
                                     0.0, 100.0, 0.1, true, 0, 1000, 0);
        fields.humidityThresholds = {200, 800};
        fields.humidityLowAlarm = true;

        fields.isLogValid = true;
        fields.logCapacity = 4096;
        fields.missionSampleCount = 3;
        fields.deviceSampleCount = 1234;
        fields.sampleInterval = 600;
        fields.startDelay = 60;
        fields.firstSampleTime = at(30, 10, 0);
        fields.lastSampleTime = at(30, 10, 20);

        fields.hasStatistics = true;
        fields.logStartTime = fields.firstSampleTime;
        fields.logInterval = fields.sampleInterval;
        Channel t;
        t.name = QStringLiteral("Температурные замеры");
        t.kind = ChannelKind::Temperature;
        t.values = {23.5, 24.0, 31.0};
        t.hasThresholds = true;
        t.lowThreshold = 2.0;
        t.highThreshold = 30.0;
        computeStatistics(t);
        Channel h;
        h.name = QStringLiteral("Замеры влажности");
        h.kind = ChannelKind::Humidity;
        h.values = {45.5, 50.0, 55.0};
        h.lowThreshold = 20.0;
        h.highThreshold = 80.0;
        computeStatistics(h);
        channels = {t, h};

        fields.hasHistogram = true;
        fields.histogramName = QStringLiteral("Гистограмма температуры");
        fields.histogramKind = 1;
        fields.histogram = {1, 2};
        fields.histogramBins = {{22.0, 24.0}, {24.0, 32.0}};
        fields.hasAlarmList = true;
        fields.alarmStamps
            = QStringList{QStringLiteral("Тип"),     QStringLiteral("Начало"),           QStringLiteral("Длительность"),
                          QStringLiteral("Высокая"), QStringLiteral("30.08.2021 10:20"), QStringLiteral("1")};

        fields.isWritable = true;
        fields.comment = QStringLiteral("Склад \"Север\"");
    }

    /// A stopped DS1922L that logged nothing and keeps no statistics; logSamples() fills it.
    static FakeLogger withoutLog()
    {
        FakeLogger logger(Rom::fromBytes(QByteArray::fromHex("4123456789ABCD00")));
        LoggerFields::Values& f = logger.fields;
        logger.image.clear();
        f.familyName = QStringLiteral("KV-2 (DS1922)");
        f.modelName = QStringLiteral("KV-2L (DS1922L-F5)");
        f.missionStateText.clear();
        f.missionEndTime = QDateTime();
        f.logsTemperature = false;
        f.temperatureRange
            = Range([](int code) { return code / 2.0 - 41.0; }, [](double value) { return int((value + 41.0) * 2); },
                    -40.0, 85.0, 0.0625, true, 0, 255, 0);
        f.temperatureThresholds = {122, 132};
        f.temperatureHighAlarm = false;
        f.logsHumidity = false;
        f.humidityRange = Range([](int code) { return code * 0.5; }, [](double value) { return int(value * 2); }, 0.0,
                                100.0, 0.0625, true, 0, 255, 0);
        f.humidityThresholds = {60, 120};
        f.humidityLowAlarm = false;
        f.logCapacity = 8192;
        f.missionSampleCount = 0;
        f.deviceSampleCount = 12345;
        f.startDelay = 3600;
        f.lastSampleTime = f.firstSampleTime;
        f.hasStatistics = false;
        logger.channels.clear();
        f.hasHistogram = false;
        f.histogram.clear();
        f.histogramBins.clear();
        f.hasAlarmList = false;
        f.alarmStamps.clear();
        f.comment = QStringLiteral("Склад №2");
        return logger;
    }

    /// Logs `count` samples of each quantity switched on, sampleInterval apart from
    /// firstSampleTime, with statistics when any quantity is logged.
    void logSamples(int count, bool withTemperature, bool withHumidity)
    {
        fields.logsTemperature = withTemperature;
        fields.logsHumidity = withHumidity;
        fields.missionSampleCount = count;
        fields.lastSampleTime = fields.firstSampleTime.addSecs(qint64(fields.sampleInterval) * qMax(count - 1, 0));
        fields.logStartTime = fields.firstSampleTime;
        fields.logInterval = fields.sampleInterval;
        channels.clear();
        if (withTemperature)
            channels << sineChannel(ChannelKind::Temperature, count, 21.5, 4.0, 20.0, 25.0);
        if (withHumidity)
            channels << sineChannel(ChannelKind::Humidity, count, 45.0, 20.0, 30.0, 60.0);
        fields.hasStatistics = !channels.isEmpty();
    }

    // Every field answers from `fields`; an empty list is one the logger does not hand out.
#define KV_FAKE_LIST(Type, getter, flag)                                                                               \
    const Type* getter() const override                                                                                \
    {                                                                                                                  \
        return fields.getter.isEmpty() ? nullptr : &fields.getter;                                                     \
    }
    KV_LOGGER_FIELDS(KV_LOGGER_VALUE_OVERRIDE, KV_FAKE_LIST, KV_LOGGER_SKIP)
#undef KV_FAKE_LIST
    const QByteArray& memoryImage() const override
    {
        return image;
    }
    int channelCount() const override
    {
        return channels.size() + missingChannels;
    }
    const Channel* channel(int index) const override
    {
        return index >= 0 && index < channels.size() ? &channels.at(index) : nullptr;
    }

    QDateTime clockSetTime() const override
    {
        return QDateTime();
    }
    bool setClockSetTime(const QDateTime&) override
    {
        return false;
    }
    bool startMission() override
    {
        return false;
    }
    bool stopMission() override
    {
        return false;
    }

    const LoggerFields::Values& fieldValues() const
    {
        return fields;
    }

    LoggerFields::Values fields;
    QByteArray image;
    QVector<Channel> channels;
    /// Indexes past the real channels for which channel() answers null.
    int missingChannels = 0;

private:
    static Channel sineChannel(ChannelKind kind, int count, double middle, double swing, double low, double high)
    {
        Channel channel;
        channel.kind = kind;
        channel.name = kind == ChannelKind::Temperature ? QStringLiteral("Температурные замеры")
                                                        : QStringLiteral("Замеры влажности");
        for (int i = 0; i < count; ++i)
            channel.values << middle + swing * std::sin(i / 40.0);
        channel.hasThresholds = true;
        channel.lowThreshold = low;
        channel.highThreshold = high;
        computeStatistics(channel);
        return channel;
    }
};
