/*
 * Builds a Ds1922Chip emulator from one scenario JSON entry and applies its settings in a fixed
 * order: the model lookup, the chip clock, calibration words, passwords, the comment text, the
 * sensors, an optional mission, the stopped-oscillator flag and raw memory overrides. startMission
 * checks the mission keys and converts the alarm thresholds to register codes using the model's
 * temperature offset. It then writes the mission registers directly and asks the chip to start at
 * the given time. Failures return null (or false inside startMission) and pass their message back
 * through the optional error pointer.
 */
#include "sim/chips/Ds1922ChipFactory.h"

#include "sim/SimClock.h"
#include "sim/SimScenario.h"
#include "sim/chips/Ds1922Chip.h"

#include <QTextCodec>

#include <cmath>

namespace {

// Lets a failing check report its text and return null in a single statement, even when the caller
// passed no error pointer.
std::unique_ptr<SimChip> fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return nullptr;
}

struct ModelName
{
    const char* name;
    quint8 configuration;
};

constexpr ModelName modelNames[] = {
    {"DS1922L", Ds1922Chip::DS1922L}, {"DS1922T", Ds1922Chip::DS1922T}, {"DS1922E", Ds1922Chip::DS1922E},
    {"DS1922F", Ds1922Chip::DS1922F}, {"DS1923", Ds1922Chip::DS1923},
};

// Alarm threshold codes as the chip compares them with the high byte of a conversion.
quint8 temperatureCode(double celsius, double offset)
{
    // One code step is half a degree above the model's offset, clamped to 0..255. With offset -41,
    // a threshold of -40 °C gives 2 and 85 °C gives 252.
    return quint8(qBound(0L, std::lround((celsius - offset) * 2), 255L));
}

quint8 humidityCode(double percent)
{
    return quint8(qBound(0L, std::lround((percent * 0.0307 + 0.958) * 256 / 5.02), 255L));
}

bool startMission(Ds1922Chip& chip, quint8 configuration, const QJsonObject& mission, const QDateTime& start,
                  qint64 clockOffsetMs, QString* error)
{
    if (!SimScenario::knownKeys(mission,
                                {QStringLiteral("started"), QStringLiteral("rate"), QStringLiteral("delayMinutes"),
                                 QStringLiteral("seconds"), QStringLiteral("channels"),
                                 QStringLiteral("temperatureHighResolution"), QStringLiteral("humidityHighResolution"),
                                 QStringLiteral("rollover"), QStringLiteral("startOnAlarm"), QStringLiteral("low"),
                                 QStringLiteral("high"), QStringLiteral("humidityLow"), QStringLiteral("humidityHigh")},
                                QStringLiteral("mission"), error))
        return false;
    const QString where = QStringLiteral("mission");
    QDateTime started;
    // These values stay in effect for any key the readers below leave unset, so a mission with no
    // thresholds alarms outside -40..85 °C and 0..100 %RH.
    int rate = 10;
    int delay = 0;
    double low = -40.0, high = 85.0, humidityLow = 0.0, humidityHigh = 100.0;
    if (!SimScenario::readTime(mission, where, QStringLiteral("started"), start, &started, error)
        || !SimScenario::readInteger(mission, where, QStringLiteral("rate"), 1, 0x3FFF, &rate, error)
        || !SimScenario::readInteger(mission, where, QStringLiteral("delayMinutes"), 0, 0xFFFFFF, &delay, error)
        || !SimScenario::readNumber(mission, where, QStringLiteral("low"), -1000, 1000, &low, error)
        || !SimScenario::readNumber(mission, where, QStringLiteral("high"), -1000, 1000, &high, error)
        || !SimScenario::readNumber(mission, where, QStringLiteral("humidityLow"), -1000, 1000, &humidityLow, error)
        || !SimScenario::readNumber(mission, where, QStringLiteral("humidityHigh"), -1000, 1000, &humidityHigh, error))
        return false;
    // The mission must have started at or before the line's start time, because the chip logs from
    // that moment up to now.
    if (!started.isValid() || started > start) {
        if (error)
            *error = QStringLiteral("\"mission.started\": must be a time not after the line's start");
        return false;
    }
    const QString channels = mission.value(QStringLiteral("channels")).toString(QStringLiteral("temperature"));
    // Only the literal "humidity" turns temperature logging off and only "temperature" turns
    // humidity off. "both", or any other text, therefore logs both channels.
    const bool temperature = channels != QLatin1String("humidity");
    const bool humidity = channels != QLatin1String("temperature");
    // Only the DS1923 configuration accepts a humidity channel, including the case where "both" is
    // requested.
    if (humidity && configuration != Ds1922Chip::DS1923) {
        if (error)
            *error = QStringLiteral("no humidity sensor on this model");
        return false;
    }
    // The offset is the temperature at code zero: -1 for DS1922T, 14 for DS1922E and DS1922F, and
    // -41 for DS1922L and DS1923.
    const double offset = configuration == Ds1922Chip::DS1922T                           ? -1.0
        : (configuration == Ds1922Chip::DS1922E || configuration == Ds1922Chip::DS1922F) ? 14.0
                                                                                         : -41.0;

    quint8 control = 0xC0;
    control |= temperature ? 0x01 : 0;
    control |= humidity ? 0x02 : 0;
    control |= mission.value(QStringLiteral("temperatureHighResolution")).toBool(false) ? 0x04 : 0;
    control |= mission.value(QStringLiteral("humidityHighResolution")).toBool(false) ? 0x08 : 0;
    control |= mission.value(QStringLiteral("rollover")).toBool(false) ? 0x10 : 0;
    control |= mission.value(QStringLiteral("startOnAlarm")).toBool(false) ? 0x20 : 0;
    QByteArray registers;
    // The rate is stored low byte first, so a rate of 300 writes 2C 01. The readers cap it at
    // 0x3FFF.
    registers.append(char(rate & 0xFF)).append(char(rate >> 8));
    registers.append(char(temperatureCode(low, offset)));
    registers.append(char(temperatureCode(high, offset)));
    registers.append(char(humidityCode(humidityLow)));
    registers.append(char(humidityCode(humidityHigh)));
    // These six bytes form one block starting at 0x206: the rate, then the temperature low and
    // high codes, then the humidity low and high codes.
    chip.poke(0x206, registers);
    // Each logged channel gets both alarm enables (0x03), which matches the header's promise that
    // alarms are enabled on the logged channels.
    chip.poke(0x210, QByteArray(1, char(temperature ? 0x03 : 0)) + QByteArray(1, char(humidity ? 0x03 : 0)));
    // Bit 0x01 is always set in this byte and bit 0x02 only for seconds sampling. It is the same
    // byte that clockStopped may later clear.
    chip.poke(0x212, QByteArray(1, char(0x01 | (mission.value(QStringLiteral("seconds")).toBool(false) ? 0x02 : 0))));
    chip.poke(0x213, QByteArray(1, char(control)));
    // The delay is stored as three bytes, low byte first. For example, 1500 minutes (0x0005DC)
    // writes DC 05 00.
    chip.poke(0x216, QByteArray(1, char(delay & 0xFF)) + char((delay >> 8) & 0xFF) + char(delay >> 16));
    // The clock was set in local time when the mission was written and has counted elapsed
    // time since.
    chip.setChipTime(started.addMSecs(clockOffsetMs), started.toMSecsSinceEpoch());
    // The registers above must be in place before this call, since the chip starts from what they
    // hold.
    if (!chip.startMissionAt(started.toMSecsSinceEpoch())) {
        if (error)
            *error = QStringLiteral("the chip refuses this mission");
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<SimChip> makeDs1922Chip(const QByteArray& rom, const QJsonObject& entry, SimClock& clock,
                                        QString* error)
{
    // Model names are matched without regard to case. A configuration that is still zero after the
    // loop means no name matched.
    const QString model = entry.value(QStringLiteral("model")).toString();
    quint8 configuration = 0;
    for (const ModelName& name : modelNames)
        if (model.compare(QLatin1String(name.name), Qt::CaseInsensitive) == 0)
            configuration = name.configuration;
    if (!configuration)
        return fail(error, QStringLiteral("unknown model"));
    auto chip = std::make_unique<Ds1922Chip>(clock, rom, configuration);
    // The line's start time is read once and used as the base for every relative time in the
    // entry, including the mission's "started".
    const QDateTime start = clock.now();

    QDateTime loggerClock = start;
    if (!SimScenario::readTime(entry, QString(), QStringLiteral("clock"), start, &loggerClock, error))
        return nullptr;
    // The clock is set here even when a mission follows, because startMission sets the chip time
    // again using the offset from this value.
    chip->setChipTime(loggerClock);
    if (entry.contains(QStringLiteral("calibration"))) {
        QByteArray bytes;
        // The text must decode to an even number of bytes, 30 at most, giving up to 15 words.
        if (!SimScenario::parseHexBytes(entry.value(QStringLiteral("calibration")).toString(), &bytes)
            || bytes.size() % 2 != 0 || bytes.size() > 30)
            return fail(error, QStringLiteral("\"calibration\": must be up to 15 words of four hexadecimal digits"));
        QVector<quint16> words;
        for (int i = 0; i < bytes.size(); i += 2)
            words << quint16((quint8(bytes[i]) << 8) | quint8(bytes[i + 1]));
        chip->setCalibration(words);
    }
    if (entry.contains(QStringLiteral("passwords"))) {
        const QJsonObject passwords = entry.value(QStringLiteral("passwords")).toObject();
        chip->setPasswords(SimScenario::parsePassword(passwords.value(QStringLiteral("read"))),
                           SimScenario::parsePassword(passwords.value(QStringLiteral("full"))),
                           passwords.value(QStringLiteral("enabled")).toBool(true));
    }
    if (entry.contains(QStringLiteral("comment"))) {
        const QByteArray text
            = QTextCodec::codecForName("Windows-1251")->fromUnicode(entry.value(QStringLiteral("comment")).toString());
        // The comment is cut to 31 bytes, ended with a NUL and padded with zeros to 32 bytes. For
        // example, a 5-byte text is followed by 27 zero bytes.
        chip->poke(0x80, (text.left(31) + QByteArray(1, '\0')).leftJustified(32, char(0)));
    }
    for (const QString& key : {QStringLiteral("temperature"), QStringLiteral("humidity")}) {
        if (!entry.contains(key))
            continue;
        const bool isTemperature = key == QLatin1String("temperature");
        Ds1922Chip::Sensor sensor;
        // Each sensor is configured only when its key is present. 20 °C and 50 %RH are the
        // defaults handed to the reader.
        if (!SimScenario::readSensor(entry, key, isTemperature ? 20.0 : 50.0, &sensor, error))
            return nullptr;
        if (isTemperature)
            chip->setTemperatureSensor(sensor);
        else
            chip->setHumiditySensor(sensor);
    }
    // The offset passed on is how far the logger clock runs ahead of the line. For example, a
    // clock 30 s after start gives 30000, so the chip time at the mission start is started + 30 s.
    if (entry.contains(QStringLiteral("mission"))
        && !startMission(*chip, configuration, entry.value(QStringLiteral("mission")).toObject(), start,
                         start.msecsTo(loggerClock), error))
        return nullptr;
    // The oscillator is stopped only after any mission has started, so the mission setup does not
    // run into a stopped clock.
    if (entry.value(QStringLiteral("clockStopped")).toBool(false))
        chip->setOscillatorRunning(false);

    // Memory overrides are written last, so they overwrite anything set above, including the
    // mission registers and the comment.
    QMap<int, QByteArray> overrides;
    if (!SimScenario::memoryOverrides(entry, Ds1922Chip::memorySize, &overrides, error))
        return nullptr;
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        chip->poke(it.key(), it.value());
    return chip;
}
