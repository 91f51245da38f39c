/*
 * Builds a configured Ds1921Chip from one scenario entry. The model picks the variant, and the
 * variant's range code is written into the serial. A temperature source and a clock offset are
 * then read from the entry. If a mission is given, the chip is backdated to just before its start
 * and catches up to the line's start. Finally the comment, the stopped-clock flag and the raw
 * memory overrides are poked in that order, so overrides win over everything before them. Any bad
 * key returns nullptr, with the text in `error` when `error` is non-null.
 */
#include "sim/chips/Ds1921ChipFactory.h"

#include "sim/SimClock.h"
#include "sim/SimScenario.h"
#include "sim/chips/Ds1921Chip.h"

#include <QJsonArray>

#include <QTextCodec>
#include <cmath>

namespace {

// Stores `text` only when the caller asked for a message, and yields nullptr so a failed check can
// return in one statement.
std::unique_ptr<SimChip> fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return nullptr;
}

bool variantOf(const QString& model, Ds1921Chip::Variant* variant)
{
    // The match ignores case, so "ds1921h" selects H. An unknown name leaves `*variant` untouched
    // and returns false.
    const QString upper = model.toUpper();
    if (upper == QLatin1String("DS1921G"))
        *variant = Ds1921Chip::Variant::G;
    else if (upper == QLatin1String("DS1921H"))
        *variant = Ds1921Chip::Variant::H;
    else if (upper == QLatin1String("DS1921Z"))
        *variant = Ds1921Chip::Variant::Z;
    else
        return false;
    return true;
}

} // namespace

std::unique_ptr<SimChip> makeDs1921Chip(const QByteArray& rom, const QJsonObject& entry, SimClock& clock,
                                        QString* error)
{
    Ds1921Chip::Variant variant = Ds1921Chip::Variant::G;
    if (!variantOf(entry.value(QStringLiteral("model")).toString(), &variant))
        return fail(error, QStringLiteral("unknown DS1921 model"));
    // The model decides the range code in the top 12 bits of the serial.
    quint64 number = 0;
    // The six serial bytes follow the family code at index 0, least significant first, giving a
    // 48-bit number; `rom` must hold at least seven bytes. romFor then puts the variant's range
    // code into the top 12 bits.
    for (int i = 0; i < 6; ++i)
        number |= quint64(quint8(rom.at(1 + i))) << (8 * i);
    auto chip = std::make_unique<Ds1921Chip>(clock, Ds1921Chip::romFor(variant, number));

    // setTemperatureSource is called only when readSensor produced a function; otherwise the chip
    // keeps its own constant default.
    std::function<double(qint64)> source;
    if (!SimScenario::readSensor(entry, QStringLiteral("temperature"), 21.0, &source, error))
        return nullptr;
    if (source)
        chip->setTemperatureSource(source);

    const QDateTime start = clock.now();
    QDateTime loggerClock = start;
    if (!SimScenario::readTime(entry, QString(), QStringLiteral("clock"), start, &loggerClock, error))
        return nullptr;
    // The chip clock's lead over the line clock; "clock" 30 s after the start gives 30000. The
    // mission branch below carries this offset into the backdated clock setting.
    const qint64 clockOffsetMs = start.msecsTo(loggerClock);

    if (entry.contains(QStringLiteral("mission"))) {
        const QString where = QStringLiteral("mission");
        const QJsonObject mission = entry.value(where).toObject();
        if (!SimScenario::knownKeys(mission,
                                    {QStringLiteral("started"), QStringLiteral("rate"), QStringLiteral("delayMinutes"),
                                     QStringLiteral("rollover"), QStringLiteral("low"), QStringLiteral("high"),
                                     QStringLiteral("samples")},
                                    where, error))
            return nullptr;
        QDateTime started;
        if (!SimScenario::readTime(mission, where, QStringLiteral("started"), start, &started, error))
            return nullptr;
        // The mission must have begun at or before the line's start, because catch-up only replays
        // forward from the backdated instant.
        if (!started.isValid() || started > start)
            return fail(error, QStringLiteral("\"mission.started\": must be a time not after the line's start"));
        Ds1921Chip::MissionSetup setup;
        // These are starting values that the reads below may replace. The °C limits become the
        // variant's codes only after all reads succeed.
        setup.rateMinutes = 10;
        double low = -100.0, high = 200.0;
        if (!SimScenario::readInteger(mission, where, QStringLiteral("rate"), 1, 255, &setup.rateMinutes, error)
            || !SimScenario::readInteger(mission, where, QStringLiteral("delayMinutes"), 0, 65535, &setup.delayMinutes,
                                         error)
            || !SimScenario::readNumber(mission, where, QStringLiteral("low"), -1000, 1000, &low, error)
            || !SimScenario::readNumber(mission, where, QStringLiteral("high"), -1000, 1000, &high, error))
            return nullptr;
        setup.rollover = mission.value(QStringLiteral("rollover")).toBool(false);
        setup.lowCode = Ds1921Chip::temperatureCode(variant, low);
        setup.highCode = Ds1921Chip::temperatureCode(variant, high);
        QVector<double> samples;
        // Each element must be a number within ±1000 °C; the first non-number rejects the whole
        // entry.
        for (const QJsonValue& value : mission.value(QStringLiteral("samples")).toArray()) {
            if (!value.isDouble() || std::abs(value.toDouble()) > 1000)
                return fail(error, QStringLiteral("\"mission.samples\": must be numbers from -1000 to 1000"));
            samples.append(value.toDouble());
        }

        // The chip lives through the mission from its start up to the scenario's start, its clock
        // set in local time when the mission was written. As on the other families, the first
        // sample comes the start delay after `started`: the chip counts the delay and samples on
        // whole minutes of its clock after the sample rate is written, so the rate is written
        // just before.
        const QDateTime programmed = started.addMSecs(-1);
        // The order matters. Backdating makes "present time" equal to 1 ms before `started`, and
        // the clock is set to that instant plus the offset. The queued samples are consumed before
        // the sensor source is asked. startMission writes the rate there, and catchUp replays
        // every minute boundary up to the line's now.
        chip->backdate(programmed.toMSecsSinceEpoch());
        chip->setClock(programmed.addMSecs(clockOffsetMs));
        chip->queueTemperatures(samples);
        chip->startMission(setup);
        chip->catchUp();
    } else {
        chip->setClock(loggerClock);
    }

    if (entry.contains(QStringLiteral("comment"))) {
        // The comment is encoded as Windows-1251 with a NUL appended, then cut to 32 bytes. "Lab
        // 3" becomes 6 bytes; a text of 32 or more bytes loses its terminator.
        QByteArray text
            = QTextCodec::codecForName("Windows-1251")->fromUnicode(entry.value(QStringLiteral("comment")).toString());
        text.append('\0');
        chip->pokeMemory(0x0080, text.left(32));
    }
    if (entry.value(QStringLiteral("clockStopped")).toBool(false)) {
        // Turns the oscillator off by setting bit 7 of the byte at 020Eh while keeping its other
        // bits. This goes straight into memory, with none of a register write's side effects.
        const QByteArray control = chip->memory().mid(0x020E, 1);
        chip->pokeMemory(0x020E, QByteArray(1, char(quint8(control.at(0)) | 0x80)));
    }
    // The raw overrides are applied last, so they overwrite the comment, the clock byte and any
    // mission data they overlap.
    QMap<int, QByteArray> overrides;
    if (!SimScenario::memoryOverrides(entry, Ds1921Chip::memorySize, &overrides, error))
        return nullptr;
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        chip->pokeMemory(it.key(), it.value());
    return chip;
}
