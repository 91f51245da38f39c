// First: the line's header must come before any header defining Qt's keyword macros.
#include "sim/SimScenario.h"

#include "sim/chips/Ds1925ChipFactory.h"

#include "sim/SimClock.h"
#include "sim/chips/Ds1925Chip.h"

#include <QtMath>

namespace {

std::unique_ptr<SimChip> fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return nullptr;
}

// A password as a user types it: blank is eight FFh, otherwise its bytes padded with 00h.
QByteArray passwordBytes(const QJsonValue& value)
{
    const QByteArray text = value.toString().toLatin1().left(8);
    return text.isEmpty() ? QByteArray(8, char(0xFF)) : text.leftJustified(8, char(0));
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
        chip->setPasswords(passwordBytes(passwords.value(QStringLiteral("read"))),
                           passwordBytes(passwords.value(QStringLiteral("full"))),
                           passwords.value(QStringLiteral("enabled")).toBool(true));
    }

    if (entry.contains(QStringLiteral("temperature"))) {
        const QJsonObject sine = entry.value(QStringLiteral("temperature")).toObject();
        const double mean = sine.value(QStringLiteral("mean")).toDouble(21.0);
        const double swing = sine.value(QStringLiteral("swing")).toDouble(0.0);
        const double periodMs = sine.value(QStringLiteral("periodHours")).toDouble(24.0) * 3600000.0;
        if (periodMs <= 0)
            return fail(error, QStringLiteral("bad temperature period"));
        chip->setTemperatureSource([=](qint64 lineMs) {
            return mean + swing * std::sin(2.0 * M_PI * double(lineMs % qint64(periodMs)) / periodMs);
        });
    }

    if (entry.contains(QStringLiteral("mission"))) {
        const QJsonObject mission = entry.value(QStringLiteral("mission")).toObject();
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
