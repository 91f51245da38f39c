/*
 * Turns a scenario's JSON into a simulated line: fromJson picks a virtual or computer clock, then
 * adds the adapter's ID chip and each logger through the chip registry, applying per-chip faults.
 * The read helpers check one key each, leave the output untouched when the key is absent and
 * report the first bad value as "where.key": reason, so chip factories can set defaults first and
 * then read their own keys. Any failure drops the whole line and returns null with the message in
 * error.
 */
#include "sim/SimScenario.h"

#include "core/InputFile.h"
#include "sim/SimChipRegistry.h"
#include "sim/SimIdChip.h"
#include "sim/SimRom.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextCodec>

#include <cmath>

namespace {

// The error pointer may be null; the false result lets callers return it directly.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// With where "faults" and key "liftAt" the message names "faults.liftAt"; an empty where leaves
// just the key.
bool fieldFail(QString* error, const QString& where, const QString& key, const QString& reason)
{
    return fail(error,
                QStringLiteral("\"%1\": %2").arg(where.isEmpty() ? key : where + QLatin1Char('.') + key, reason));
}

// The clocks of the loggers hold years 1900 to 2199 at most, and a mission is not older.
const QDateTime& earliestTime()
{
    // Times are accepted in the half-open range from this instant up to latestTime.
    static const QDateTime time(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    return time;
}

const QDateTime& latestTime()
{
    static const QDateTime time(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC);
    return time;
}

// Sensor values far beyond any logger's range, still harmless to convert.
constexpr double maxSensorValue = 1e6;

// Absent keys leave the adapter working: no short, answering its set-up, overdrive capable. With
// idChip false no ID chip is added and serial is not checked; otherwise the chip takes serial 1
// unless one is given, and, added before any logger, it gets index 0.
bool addAdapter(SimLine& line, const QJsonObject& adapter, QString* error)
{
    line.bus().setShorted(adapter.value(QStringLiteral("shorted")).toBool(false));
    line.setAnswersSetup(adapter.value(QStringLiteral("answersSetup")).toBool(true));
    line.setOverdriveCapable(adapter.value(QStringLiteral("overdrive")).toBool(true));
    if (!adapter.value(QStringLiteral("idChip")).toBool(true))
        return true;
    quint64 serial = 1;
    const QJsonValue serialText = adapter.value(QStringLiteral("serial"));
    if (!serialText.isUndefined() && !SimRom::parseSerial(serialText.toString(), &serial))
        return fail(error, QStringLiteral("adapter: bad serial \"%1\"").arg(serialText.toString()));
    line.bus().addChip(std::make_unique<SimIdChip>(line.bus().clock(), serial));
    return true;
}

bool applyFaults(SimBus& line, int index, const QJsonObject& faults, const QDateTime& start, QString* error)
{
    // An absent "faults" object arrives empty, so every check below finds its default and nothing
    // is injected.
    SimChip& chip = line.chip(index);
    const QString where = QStringLiteral("faults");
    // These sentinels survive when readInteger finds no key, and mean that fault is not set.
    int crcErrorPage = -1;
    int crcErrorEvery = 0;
    int liftAfterBytes = -1;
    if (!SimScenario::readInteger(faults, where, QStringLiteral("crcErrorPage"), 0, INT_MAX, &crcErrorPage, error)
        || !SimScenario::readInteger(faults, where, QStringLiteral("crcErrorEvery"), 1, INT_MAX, &crcErrorEvery, error)
        || !SimScenario::readInteger(faults, where, QStringLiteral("liftAfterBytes"), 0, INT_MAX, &liftAfterBytes,
                                     error))
        return false;
    if (crcErrorPage >= 0)
        chip.injectCrcError(crcErrorPage);
    if (crcErrorEvery > 0)
        chip.injectCrcErrorEvery(crcErrorEvery);
    if (liftAfterBytes >= 0)
        line.liftAfterBytes(index, liftAfterBytes);
    if (faults.value(QStringLiteral("badRomOnce")).toBool(false))
        line.corruptNextRomRead(index);
    if (faults.value(QStringLiteral("lifted")).toBool(false))
        line.lift(index);
    // Both times go through readTime with the line's start, so a number means seconds after it;
    // the contains check makes readTime always set time here.
    for (const QString& key : {QStringLiteral("liftAt"), QStringLiteral("touchAt")}) {
        if (!faults.contains(key))
            continue;
        QDateTime time;
        if (!SimScenario::readTime(faults, QStringLiteral("faults"), key, start, &time, error))
            return false;
        if (key == QLatin1String("liftAt"))
            line.liftAt(index, time);
        else
            line.touchAt(index, time);
    }
    return true;
}

// Looks up the model, parses its serial and hands the ROM built from family and serial to the
// family's factory; a null chip or a bad fault becomes "MODEL SERIAL: reason".
bool addLogger(SimBus& line, const QJsonObject& entry, const QDateTime& start, QString* error)
{
    const QString model = entry.value(QStringLiteral("model")).toString();
    const SimChipRegistry::Entry* chipType = SimChipRegistry::find(model);
    if (!chipType)
        return fail(error, QStringLiteral("unknown logger model \"%1\"").arg(model));
    quint64 serial = 0;
    if (!SimRom::parseSerial(entry.value(QStringLiteral("serial")).toString(), &serial))
        return fail(
            error,
            QStringLiteral("%1: bad serial \"%2\"").arg(model, entry.value(QStringLiteral("serial")).toString()));

    QString chipError;
    std::unique_ptr<SimChip> chip
        = chipType->factory(SimRom::make(chipType->family, serial), entry, line.clock(), &chipError);
    // A chip that failed to build gets index -1 and is never added; a chip whose faults fail stays
    // on the bus, but fromJson then drops the whole line.
    const int index = chip ? line.addChip(std::move(chip)) : -1;
    if (index < 0 || !applyFaults(line, index, entry.value(QStringLiteral("faults")).toObject(), start, &chipError))
        return fail(
            error, QStringLiteral("%1 %2: %3").arg(model, entry.value(QStringLiteral("serial")).toString(), chipError));
    return true;
}

} // namespace

QString SimScenario::builtInFile()
{
    return QStringLiteral(":/sim/builtin.json");
}

std::shared_ptr<SimLine> SimScenario::loadLine(const QString& file, QString* error)
{
    // The scenario resource lives in a static library: register it before the first use.
    static const bool resourceReady = [] {
        Q_INIT_RESOURCE(sim);
        return true;
    }();
    Q_UNUSED(resourceReady)

    // A line of a few loggers takes kilobytes; only a regular file is read, and never more than
    // this, so a FIFO or a device named as the scenario cannot stall or flood the program.
    constexpr qint64 maxFileSize = 16 * 1024 * 1024;
    QByteArray json;
    // Names starting with ':' are Qt resources, read directly; any other path goes through
    // InputFile with the size cap.
    if (file.startsWith(QLatin1Char(':'))) {
        QFile resource(file);
        resource.open(QIODevice::ReadOnly);
        json = resource.readAll();
    } else {
        const InputFile input = InputFile::read(file, maxFileSize);
        if (!input.ok()) {
            fail(error, QStringLiteral("cannot read %1: %2").arg(file, input.reason(maxFileSize)));
            return nullptr;
        }
        json = input.bytes;
    }
    std::shared_ptr<SimLine> line = fromJson(json, error);
    // A loaded line is described by its file, or by "sim" for the built-in one; on failure the
    // file name is put before the message.
    if (line)
        line->setDescription(
            QStringLiteral("Симулятор линии 1-Wire (%1)").arg(file == builtInFile() ? QStringLiteral("sim") : file));
    else if (error)
        *error = file + QStringLiteral(": ") + *error;
    return line;
}

std::shared_ptr<SimLine> SimScenario::fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    // A top-level array parses without error but is still rejected, as "not a JSON object".
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        fail(error,
             parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                          : QStringLiteral("not a JSON object"));
        return nullptr;
    }
    const QJsonObject root = document.object();
    const QJsonObject adapter = root.value(QStringLiteral("adapter")).toObject();
    // adapter.missing set to true makes the load fail outright, before any line is built.
    if (adapter.value(QStringLiteral("missing")).toBool(false)) {
        fail(error, QStringLiteral("the adapter is missing"));
        return nullptr;
    }

    std::shared_ptr<SimLine> line;
    QDateTime start;
    if (root.contains(QStringLiteral("clock"))) {
        // The clock is parsed with no start, so only an ISO 8601 string is accepted here: a number
        // has nothing to count from and comes out invalid.
        start = parseTime(root.value(QStringLiteral("clock")), QDateTime());
        if (!start.isValid()) {
            fieldFail(error, QString(), QStringLiteral("clock"),
                      QStringLiteral("not an ISO 8601 time from 1900 to 2199"));
            return nullptr;
        }
        line = std::make_shared<SimLine>(start);
    } else {
        line = std::make_shared<SimLine>();
        // Without a clock the start is the computer's time at load, the base for fault times given
        // in seconds.
        start = line->bus().clock().now();
    }

    if (!addAdapter(*line, adapter, error))
        return nullptr;
    // A missing loggers array reads as empty, giving a line with no loggers; an entry that is not
    // an object reads as empty and fails as unknown model "".
    for (const QJsonValue& entry : root.value(QStringLiteral("loggers")).toArray())
        if (!addLogger(line->bus(), entry.toObject(), start, error))
            return nullptr;
    return line;
}

QDateTime SimScenario::parseTime(const QJsonValue& value, const QDateTime& start)
{
    QDateTime time;
    if (value.isDouble()) {
        // Checked before it is converted: a number like 1e300 has no whole count of milliseconds.
        const double seconds = value.toDouble();
        // The span from 1900 to 2200 is about 9.5e9 seconds; bounding the offset by it keeps
        // seconds times 1000 near 9.5e12, well inside qint64, and the final range check still
        // rejects results outside.
        const double span = double(earliestTime().secsTo(latestTime()));
        // An invalid start rejects every number; negative offsets count back, so -3600 is one hour
        // before the start.
        if (start.isValid() && std::abs(seconds) <= span)
            time = start.addMSecs(qint64(seconds * 1000.0));
    } else {
        // Any other JSON type reads as an empty string and fails to parse.
        time = QDateTime::fromString(value.toString(), Qt::ISODate);
    }
    return time.isValid() && time >= earliestTime() && time < latestTime() ? time : QDateTime();
}

bool SimScenario::readTime(const QJsonObject& object, const QString& where, const QString& key, const QDateTime& start,
                           QDateTime* value, QString* error)
{
    if (!object.contains(key))
        return true;
    const QDateTime time = parseTime(object.value(key), start);
    if (!time.isValid())
        return fieldFail(error, where, key,
                         QStringLiteral("not an ISO 8601 time or seconds after the line's start, "
                                        "from 1900 to 2199"));
    *value = time;
    return true;
}

bool SimScenario::readNumber(const QJsonObject& object, const QString& where, const QString& key, double min,
                             double max, double* value, QString* error)
{
    if (!object.contains(key))
        return true;
    const QJsonValue number = object.value(key);
    // The negated test requires the value inside [min, max] inclusive; bounds print with up to 12
    // significant digits, so INT_MAX shows as 2147483647.
    if (!number.isDouble() || !(number.toDouble() >= min && number.toDouble() <= max))
        return fieldFail(error, where, key,
                         QStringLiteral("must be a number from %1 to %2").arg(min, 0, 'g', 12).arg(max, 0, 'g', 12));
    *value = number.toDouble();
    return true;
}

bool SimScenario::readInteger(const QJsonObject& object, const QString& where, const QString& key, int min, int max,
                              int* value, QString* error)
{
    double number = 0;
    // Every failure, even an out-of-range number readNumber already reported, is reported again
    // with this whole-number message; 2.5 passes the range check but fails the floor test.
    const QString reason = QStringLiteral("must be a whole number from %1 to %2").arg(min).arg(max);
    if (!object.contains(key))
        return true;
    if (!readNumber(object, where, key, min, max, &number, error) || number != std::floor(number))
        return fieldFail(error, where, key, reason);
    *value = int(number);
    return true;
}

bool SimScenario::parseHexBytes(const QString& text, QByteArray* bytes)
{
    QString digits = text;
    // Whitespace is stripped first, so "0a 1B" becomes the bytes 0x0A 0x1B; an odd count such as
    // "abc" fails, and an empty text gives no bytes and succeeds.
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hex.match(digits).hasMatch())
        return false;
    *bytes = QByteArray::fromHex(digits.toLatin1());
    return true;
}

bool SimScenario::knownKeys(const QJsonObject& object, const QStringList& known, const QString& where, QString* error)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key()))
            return fail(error, QStringLiteral("%1: unknown key \"%2\"").arg(where, it.key()));
    return true;
}

bool SimScenario::memoryOverrides(const QJsonObject& entry, int memorySize, QMap<int, QByteArray>* overrides,
                                  QString* error)
{
    const QString where = QStringLiteral("memory");
    const QJsonObject memory = entry.value(where).toObject();
    for (auto it = memory.begin(); it != memory.end(); ++it) {
        bool ok = false;
        // Base 0 accepts "32", "0x20" and octal "040" alike; keys naming the same address leave,
        // through QMap::insert, only the one iterated last.
        const int address = it.key().toInt(&ok, 0);
        QByteArray bytes;
        if (!ok || address < 0 || address >= memorySize)
            return fieldFail(error, where, it.key(),
                             QStringLiteral("the address must be a number from 0 to %1").arg(memorySize - 1));
        if (!it.value().isString() || !parseHexBytes(it.value().toString(), &bytes))
            return fieldFail(error, where, it.key(), QStringLiteral("not hexadecimal bytes"));
        // Compared as a length, so that no sum can overflow.
        if (bytes.size() > memorySize - address)
            return fieldFail(
                error, where, it.key(),
                QStringLiteral("%1 bytes reach beyond the memory of %2 bytes").arg(bytes.size()).arg(memorySize));
        overrides->insert(address, bytes);
    }
    return true;
}

QByteArray SimScenario::parsePassword(const QJsonValue& value)
{
    // The text is encoded as Windows-1251 and cut to 8 bytes; "abc" becomes a, b, c and five zero
    // bytes, while an empty or non-string value gives eight 0xFF bytes.
    const QByteArray text = QTextCodec::codecForName("Windows-1251")->fromUnicode(value.toString()).left(8);
    return text.isEmpty() ? QByteArray(8, char(0xFF)) : text.leftJustified(8, char(0));
}

bool SimScenario::readSensor(const QJsonObject& object, const QString& key, double defaultMean,
                             std::function<double(qint64)>* value, QString* error)
{
    if (!object.contains(key))
        return true;
    const QJsonValue sensor = object.value(key);
    // A plain number becomes a constant function, bounded to plus or minus maxSensorValue.
    if (sensor.isDouble()) {
        double constant = 0;
        if (!readNumber(object, QString(), key, -maxSensorValue, maxSensorValue, &constant, error))
            return false;
        *value = [constant](qint64) { return constant; };
        return true;
    }
    if (!sensor.isObject())
        return fieldFail(error, QString(), key,
                         QStringLiteral("must be a number or {\"mean\", \"swing\", \"periodHours\"}"));
    const QJsonObject sine = sensor.toObject();
    // Missing keys default to the caller's mean, no swing and a 24-hour period; the period is
    // capped at 300 years of 366 days, 2,635,200 hours.
    double mean = defaultMean, swing = 0.0, periodHours = 24.0;
    constexpr double maxPeriodHours = 24.0 * 366 * 300;
    if (!knownKeys(sine, {QStringLiteral("mean"), QStringLiteral("swing"), QStringLiteral("periodHours")}, key, error)
        || !readNumber(sine, key, QStringLiteral("mean"), -maxSensorValue, maxSensorValue, &mean, error)
        || !readNumber(sine, key, QStringLiteral("swing"), -maxSensorValue, maxSensorValue, &swing, error)
        || !readNumber(sine, key, QStringLiteral("periodHours"), 0, maxPeriodHours, &periodHours, error))
        return false;
    // readNumber lets 0 through its range, so a zero period, which would divide by zero below, is
    // refused here.
    if (!(periodHours > 0))
        return fieldFail(error, key, QStringLiteral("periodHours"), QStringLiteral("must be greater than 0"));
    const double periodMs = periodHours * 3600000.0;
    *value = [=](qint64 lineMs) {
        // fmod keeps the phase within one period, zero wherever lineMs is a whole multiple of it:
        // with a 24-hour period (86,400,000 ms), 21,600,000 ms past a multiple gives a quarter
        // turn, mean plus swing.
        return mean + swing * std::sin(2.0 * M_PI * std::fmod(double(lineMs), periodMs) / periodMs);
    };
    return true;
}
