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

    if (entry.contains(QStringLiteral("clock"))) {
        const QDateTime time = SimScenario::parseTime(entry.value(QStringLiteral("clock")), start);
        if (!time.isValid())
            return fail(error, QStringLiteral("bad clock"));
        chip->setClock(time);
    }
    chip->setSupplyVoltage(entry.value(QStringLiteral("voltage")).toDouble(3.0));

    if (entry.contains(QStringLiteral("passwords"))) {
        const QJsonObject passwords = entry.value(QStringLiteral("passwords")).toObject();
        chip->setPasswords(SimScenario::parsePassword(passwords.value(QStringLiteral("read"))),
                           SimScenario::parsePassword(passwords.value(QStringLiteral("full"))),
                           passwords.value(QStringLiteral("enabled")).toBool(true));
    }

    if (entry.contains(QStringLiteral("temperature"))) {
        const auto source = SimScenario::parseSensor(entry.value(QStringLiteral("temperature")), 21.0);
        if (!source)
            return fail(error, QStringLiteral("bad temperature"));
        chip->setTemperatureSource(source);
    }

    if (entry.contains(QStringLiteral("mission"))) {
        const QJsonObject mission = entry.value(QStringLiteral("mission")).toObject();
        if (!SimScenario::knownKeys(mission, {QStringLiteral("started"), QStringLiteral("rate"), QStringLiteral("seconds"),
                                              QStringLiteral("delayMinutes"), QStringLiteral("temperatureHighResolution"),
                                              QStringLiteral("startOnAlarm"), QStringLiteral("low"), QStringLiteral("high")},
                                    QStringLiteral("mission"), error))
            return nullptr;
        const QDateTime started = SimScenario::parseTime(mission.value(QStringLiteral("started")), start);
        if (!started.isValid() || started > start)
            return fail(error, QStringLiteral("bad mission start"));
        Ds1925Chip::MissionSetup setup;
        setup.rate = mission.value(QStringLiteral("rate")).toInt(setup.rate);
        setup.secondsSampling = mission.value(QStringLiteral("seconds")).toBool(false);
        setup.delayMinutes = mission.value(QStringLiteral("delayMinutes")).toInt(0);
        setup.highResolution = mission.value(QStringLiteral("temperatureHighResolution")).toBool(false);
        setup.startOnAlarm = mission.value(QStringLiteral("startOnAlarm")).toBool(false);
        setup.lowCode = Ds1925Chip::thresholdCode(mission.value(QStringLiteral("low")).toDouble(-40.0));
        setup.highCode = Ds1925Chip::thresholdCode(mission.value(QStringLiteral("high")).toDouble(85.0));
        if (setup.rate < 1 || setup.rate > 0x3FFF || setup.delayMinutes < 0)
            return fail(error, QStringLiteral("bad mission rate or delay"));
        chip->backdate(started.toMSecsSinceEpoch());
        chip->startMission(setup);
        chip->catchUp();
    }

    if (entry.value(QStringLiteral("clockStopped")).toBool(false))
        chip->stopClock();

    QMap<int, QByteArray> overrides;
    if (!SimScenario::memoryOverrides(entry, &overrides, error))
        return nullptr;
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        chip->pokeMemory(it.key(), it.value());
    return chip;
}
