#include "sim/chips/Ds1925ChipFactory.h"

#include "sim/SimClock.h"
#include "sim/SimScenario.h"
#include "sim/chips/Ds1925Chip.h"

namespace {

std::unique_ptr<SimChip> fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return nullptr;
}

} // namespace

std::unique_ptr<SimChip> makeDs1925Chip(const QByteArray& rom, const QJsonObject& entry, SimClock& clock,
                                        QString* error)
{
    quint64 serial = 0;
    for (int i = 6; i >= 1; --i)
        serial = (serial << 8) | quint8(rom[i]);
    auto chip = std::make_unique<Ds1925Chip>(clock, serial);
    const QDateTime start = clock.now();

    QDateTime loggerClock = start;
    if (!SimScenario::readTime(entry, QString(), QStringLiteral("clock"), start, &loggerClock, error))
        return nullptr;
    chip->setClock(loggerClock);
    double voltage = 3.0;
    if (!SimScenario::readNumber(entry, QString(), QStringLiteral("voltage"), 0, 10, &voltage, error))
        return nullptr;
    chip->setSupplyVoltage(voltage);

    if (entry.contains(QStringLiteral("passwords"))) {
        const QJsonObject passwords = entry.value(QStringLiteral("passwords")).toObject();
        chip->setPasswords(SimScenario::parsePassword(passwords.value(QStringLiteral("read"))),
                           SimScenario::parsePassword(passwords.value(QStringLiteral("full"))),
                           passwords.value(QStringLiteral("enabled")).toBool(true));
    }

    std::function<double(qint64)> source;
    if (!SimScenario::readSensor(entry, QStringLiteral("temperature"), 21.0, &source, error))
        return nullptr;
    if (source)
        chip->setTemperatureSource(source);

    if (entry.contains(QStringLiteral("mission"))) {
        const QJsonObject mission = entry.value(QStringLiteral("mission")).toObject();
        if (!SimScenario::knownKeys(mission,
                                    {QStringLiteral("started"), QStringLiteral("rate"), QStringLiteral("seconds"),
                                     QStringLiteral("delayMinutes"), QStringLiteral("temperatureHighResolution"),
                                     QStringLiteral("startOnAlarm"), QStringLiteral("low"), QStringLiteral("high")},
                                    QStringLiteral("mission"), error))
            return nullptr;
        const QString where = QStringLiteral("mission");
        QDateTime started;
        Ds1925Chip::MissionSetup setup;
        double low = -40.0, high = 85.0;
        if (!SimScenario::readTime(mission, where, QStringLiteral("started"), start, &started, error)
            || !SimScenario::readInteger(mission, where, QStringLiteral("rate"), 1, 0x3FFF, &setup.rate, error)
            || !SimScenario::readInteger(mission, where, QStringLiteral("delayMinutes"), 0, 0xFFFFFF,
                                         &setup.delayMinutes, error)
            || !SimScenario::readNumber(mission, where, QStringLiteral("low"), -1000, 1000, &low, error)
            || !SimScenario::readNumber(mission, where, QStringLiteral("high"), -1000, 1000, &high, error))
            return nullptr;
        if (!started.isValid() || started > start)
            return fail(error, QStringLiteral("\"mission.started\": must be a time not after the line's start"));
        setup.secondsSampling = mission.value(QStringLiteral("seconds")).toBool(false);
        setup.highResolution = mission.value(QStringLiteral("temperatureHighResolution")).toBool(false);
        setup.startOnAlarm = mission.value(QStringLiteral("startOnAlarm")).toBool(false);
        setup.lowCode = Ds1925Chip::thresholdCode(low);
        setup.highCode = Ds1925Chip::thresholdCode(high);
        // The clock was set in local time when the mission was written and has counted elapsed
        // time since.
        chip->backdate(started.toMSecsSinceEpoch(), started.addMSecs(start.msecsTo(loggerClock)));
        chip->startMission(setup);
        chip->catchUp();
    }

    if (entry.value(QStringLiteral("clockStopped")).toBool(false))
        chip->stopClock();

    QMap<int, QByteArray> overrides;
    if (!SimScenario::memoryOverrides(entry, Ds1925Chip::memorySize, &overrides, error))
        return nullptr;
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        chip->pokeMemory(it.key(), it.value());
    return chip;
}
