#include "sim/SimScenario.h"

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

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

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
    SimChip& chip = line.chip(index);
    if (faults.contains(QStringLiteral("crcErrorPage")))
        chip.injectCrcError(faults.value(QStringLiteral("crcErrorPage")).toInt(-1));
    if (faults.contains(QStringLiteral("crcErrorEvery")))
        chip.injectCrcErrorEvery(faults.value(QStringLiteral("crcErrorEvery")).toInt(0));
    if (faults.contains(QStringLiteral("liftAfterBytes")))
        line.liftAfterBytes(index, qint64(faults.value(QStringLiteral("liftAfterBytes")).toDouble(-1)));
    if (faults.value(QStringLiteral("badRomOnce")).toBool(false))
        line.corruptNextRomRead(index);
    if (faults.value(QStringLiteral("lifted")).toBool(false))
        line.lift(index);
    for (const QString& key : {QStringLiteral("liftAt"), QStringLiteral("touchAt")}) {
        if (!faults.contains(key))
            continue;
        const QDateTime time = SimScenario::parseTime(faults.value(key), start);
        if (!time.isValid())
            return fail(error, QStringLiteral("bad time in \"%1\"").arg(key));
        if (key == QLatin1String("liftAt"))
            line.liftAt(index, time);
        else
            line.touchAt(index, time);
    }
    return true;
}

bool addLogger(SimBus& line, const QJsonObject& entry, const QDateTime& start, QString* error)
{
    const QString model = entry.value(QStringLiteral("model")).toString();
    const SimChipRegistry::Entry* chipType = SimChipRegistry::find(model);
    if (!chipType)
        return fail(error, QStringLiteral("unknown logger model \"%1\"").arg(model));
    quint64 serial = 0;
    if (!SimRom::parseSerial(entry.value(QStringLiteral("serial")).toString(), &serial))
        return fail(error, QStringLiteral("%1: bad serial \"%2\"").arg(model, entry.value(QStringLiteral("serial")).toString()));

    QString chipError;
    std::unique_ptr<SimChip> chip = chipType->factory(SimRom::make(chipType->family, serial), entry, line.clock(), &chipError);
    if (!chip)
        return fail(error, QStringLiteral("%1 %2: %3").arg(model, entry.value(QStringLiteral("serial")).toString(), chipError));
    const int index = line.addChip(std::move(chip));
    return applyFaults(line, index, entry.value(QStringLiteral("faults")).toObject(), start, error);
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

    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot read %1: %2").arg(file, input.errorString()));
        return nullptr;
    }
    std::shared_ptr<SimLine> line = fromJson(input.readAll(), error);
    if (line)
        line->setDescription(QStringLiteral("Симулятор линии 1-Wire (%1)").arg(file == builtInFile() ? QStringLiteral("sim") : file));
    else if (error)
        *error = file + QStringLiteral(": ") + *error;
    return line;
}

std::shared_ptr<SimLine> SimScenario::fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        fail(error, parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object"));
        return nullptr;
    }
    const QJsonObject root = document.object();
    const QJsonObject adapter = root.value(QStringLiteral("adapter")).toObject();
    if (adapter.value(QStringLiteral("missing")).toBool(false)) {
        fail(error, QStringLiteral("the adapter is missing"));
        return nullptr;
    }

    std::shared_ptr<SimLine> line;
    QDateTime start;
    if (root.contains(QStringLiteral("clock"))) {
        start = parseTime(root.value(QStringLiteral("clock")), QDateTime());
        if (!start.isValid()) {
            fail(error, QStringLiteral("bad \"clock\""));
            return nullptr;
        }
        line = std::make_shared<SimLine>(start);
    } else {
        line = std::make_shared<SimLine>();
        start = line->bus().clock().now();
    }

    if (!addAdapter(*line, adapter, error))
        return nullptr;
    for (const QJsonValue& entry : root.value(QStringLiteral("loggers")).toArray())
        if (!addLogger(line->bus(), entry.toObject(), start, error))
            return nullptr;
    return line;
}

QDateTime SimScenario::parseTime(const QJsonValue& value, const QDateTime& start)
{
    if (value.isDouble())
        return start.isValid() ? start.addMSecs(qint64(value.toDouble() * 1000.0)) : QDateTime();
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODate);
    return time;
}

bool SimScenario::parseHexBytes(const QString& text, QByteArray* bytes)
{
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hex.match(digits).hasMatch())
        return false;
    *bytes = QByteArray::fromHex(digits.toLatin1());
    return true;
}

bool SimScenario::knownKeys(const QJsonObject& object, const QStringList& known, const QString& where,
                            QString* error)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key()))
            return fail(error, QStringLiteral("%1: unknown key \"%2\"").arg(where, it.key()));
    return true;
}

bool SimScenario::memoryOverrides(const QJsonObject& entry, QMap<int, QByteArray>* overrides, QString* error)
{
    const QJsonObject memory = entry.value(QStringLiteral("memory")).toObject();
    for (auto it = memory.begin(); it != memory.end(); ++it) {
        bool ok = false;
        const int address = it.key().toInt(&ok, 0);
        QByteArray bytes;
        if (!ok || address < 0)
            return fail(error, QStringLiteral("memory: bad address \"%1\"").arg(it.key()));
        if (!parseHexBytes(it.value().toString(), &bytes))
            return fail(error, QStringLiteral("memory: bad bytes at %1").arg(it.key()));
        overrides->insert(address, bytes);
    }
    return true;
}

QByteArray SimScenario::parsePassword(const QJsonValue& value)
{
    const QByteArray text = QTextCodec::codecForName("Windows-1251")->fromUnicode(value.toString()).left(8);
    return text.isEmpty() ? QByteArray(8, char(0xFF)) : text.leftJustified(8, char(0));
}

std::function<double(qint64)> SimScenario::parseSensor(const QJsonValue& value, double defaultMean)
{
    if (value.isDouble()) {
        const double constant = value.toDouble();
        return [constant](qint64) { return constant; };
    }
    if (!value.isObject())
        return nullptr;
    const QJsonObject sine = value.toObject();
    const double mean = sine.value(QStringLiteral("mean")).toDouble(defaultMean);
    const double swing = sine.value(QStringLiteral("swing")).toDouble(0.0);
    const double periodMs = sine.value(QStringLiteral("periodHours")).toDouble(24.0) * 3600000.0;
    if (!(periodMs > 0))
        return nullptr;
    return [=](qint64 lineMs) {
        return mean + swing * std::sin(2.0 * M_PI * std::fmod(double(lineMs), periodMs) / periodMs);
    };
}
