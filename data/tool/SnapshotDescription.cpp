/*
 * Describes a snapshot logger for the command-line tool as an ordered list of named JSON values,
 * then renders that list either as one JSON object or as plain "name: value" lines. fields reads
 * every getter once and turns nested data such as ranges, thresholds, channels and histogram bins
 * into JSON objects and arrays. Its helpers map invalid times to null and missing lists to empty
 * arrays. toText flattens the nesting into dotted and indexed names. toJson inserts the pairs into
 * a QJsonObject, which orders keys by name rather than by the list.
 */
#include "data/tool/SnapshotDescription.h"

#include "data/TabletDevice_Data.h"

#include <QJsonArray>

#include <algorithm>

namespace {

QJsonValue time(const QDateTime& value)
{
    // Times are shown in local time with seconds. An invalid time becomes JSON null, which the
    // text form prints as an empty value.
    return value.isValid() ? QJsonValue(value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                           : QJsonValue();
}

QJsonObject range(const TabletDevice::Range& range)
{
    return {{QStringLiteral("min"), range.min}, {QStringLiteral("max"), range.max},
            {QStringLiteral("step"), range.step}};
}

QJsonObject thresholds(const TabletDevice::Thresholds& thresholds)
{
    return {{QStringLiteral("low"), thresholds.low}, {QStringLiteral("high"), thresholds.high}};
}

QJsonArray numbers(const QVector<double>& values)
{
    QJsonArray array;
    // Each double becomes a JSON number; an empty vector gives an empty array.
    for (double value : values)
        array.append(value);
    return array;
}

QJsonObject channel(const TabletDevice::Channel& c)
{
    return {{QStringLiteral("name"), c.name},
            {QStringLiteral("kind"), c.kind},
            {QStringLiteral("values"), numbers(c.values)},
            {QStringLiteral("hasThresholds"), c.hasThresholds},
            {QStringLiteral("lowThreshold"), c.lowThreshold},
            {QStringLiteral("highThreshold"), c.highThreshold},
            {QStringLiteral("minimum"), c.minimum},
            {QStringLiteral("maximum"), c.maximum},
            {QStringLiteral("average"), c.average},
            {QStringLiteral("lowViolations"), c.lowViolations},
            {QStringLiteral("highViolations"), c.highViolations},
            {QStringLiteral("longestLowRun"), c.longestLowRun},
            {QStringLiteral("longestHighRun"), c.longestHighRun},
            {QStringLiteral("totalLowRun"), c.totalLowRun},
            {QStringLiteral("totalHighRun"), c.totalHighRun}};
}

QJsonArray channels(const TabletDevice_Data& s)
{
    QJsonArray array;
    for (int i = 0; i < s.channelCount(); ++i)
        array.append(channel(*s.channel(i)));
    return array;
}

QJsonArray histogramBins(const QVector<QPair<double, double>>* bins)
{
    QJsonArray array;
    if (bins) {
        // Each bin becomes a two-element array holding its pair; a missing bin list gives an empty
        // array.
        for (const auto& bin : *bins)
            array.append(QJsonArray{bin.first, bin.second});
    }
    return array;
}

QJsonArray strings(const QStringList* list)
{
    // A missing list becomes an empty array rather than null.
    return list ? QJsonArray::fromStringList(*list) : QJsonArray();
}

QString plainText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Up to 15 significant digits in 'g' form: 21.5 stays 21.5, while 1e20 prints as 1e+20.
        return QString::number(value.toDouble(), 'g', 15);
    case QJsonValue::String:
        return value.toString();
    // Null and undefined values print as empty text; appendText never passes objects or arrays
    // here.
    default:
        return QString();
    }
}

void appendText(QString& text, const QString& name, const QJsonValue& value)
{
    // Object members become dotted names in QJsonObject's key order. For example, temperatureRange
    // gives temperatureRange.max, .min and .step lines.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            appendText(text, name + QLatin1Char('.') + it.key(), it.value());
        return;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // An array counts as plain when no item is an object or an array. This includes an empty
        // array, which prints as a line ending right after "name: ".
        const bool plain = std::none_of(array.begin(), array.end(),
                                        [](const QJsonValue& item) { return item.isObject() || item.isArray(); });
        if (!plain) {
            // Nested items get indexed names, such as channels[0].name, or histogramBins[0]: 10 12
            // for a bin whose inner array is plain.
            for (int i = 0; i < array.size(); ++i)
                appendText(text, QStringLiteral("%1[%2]").arg(name).arg(i), array.at(i));
            return;
        }
        QStringList items;
        for (const QJsonValue& item : array)
            items.append(plainText(item));
        // Plain items share one line, separated by spaces.
        text += name + QStringLiteral(": ") + items.join(QLatin1Char(' ')) + QLatin1Char('\n');
        return;
    }
    text += name + QStringLiteral(": ") + plainText(value) + QLatin1Char('\n');
}

} // namespace

SnapshotDescription::Fields SnapshotDescription::fields(const TabletDevice_Data& s)
{
    // This list's order is the order of the text output; the memory image goes out as lowercase
    // hex text.
    return {
        {QStringLiteral("rom"), s.romString()},
        {QStringLiteral("familyName"), s.familyName()},
        {QStringLiteral("modelName"), s.modelName()},
        {QStringLiteral("deviceTime"), time(s.deviceTime())},
        {QStringLiteral("missionStateText"), s.missionStateText()},
        {QStringLiteral("isMissionRunning"), s.isMissionRunning()},
        {QStringLiteral("missionStartTime"), time(s.missionStartTime())},
        {QStringLiteral("missionEndTime"), time(s.missionEndTime())},
        {QStringLiteral("logsTemperature"), s.logsTemperature()},
        {QStringLiteral("temperatureRange"), range(s.temperatureRange())},
        {QStringLiteral("temperatureThresholds"), thresholds(s.temperatureThresholds())},
        {QStringLiteral("temperatureHighAlarm"), s.temperatureHighAlarm()},
        {QStringLiteral("temperatureLowAlarm"), s.temperatureLowAlarm()},
        {QStringLiteral("logsHumidity"), s.logsHumidity()},
        {QStringLiteral("humidityRange"), range(s.humidityRange())},
        {QStringLiteral("humidityThresholds"), thresholds(s.humidityThresholds())},
        {QStringLiteral("humidityHighAlarm"), s.humidityHighAlarm()},
        {QStringLiteral("humidityLowAlarm"), s.humidityLowAlarm()},
        {QStringLiteral("isLogValid"), s.isLogValid()},
        {QStringLiteral("isCalibrationDamaged"), s.isCalibrationDamaged()},
        {QStringLiteral("isLogOverflowed"), s.isLogOverflowed()},
        {QStringLiteral("logCapacity"), s.logCapacity()},
        {QStringLiteral("missionSampleCount"), s.missionSampleCount()},
        {QStringLiteral("deviceSampleCount"), s.deviceSampleCount()},
        {QStringLiteral("sampleInterval"), s.sampleInterval()},
        {QStringLiteral("startDelay"), s.startDelay()},
        {QStringLiteral("isRollover"), s.isRollover()},
        {QStringLiteral("firstSampleTime"), time(s.firstSampleTime())},
        {QStringLiteral("lastSampleTime"), time(s.lastSampleTime())},
        {QStringLiteral("hasStatistics"), s.hasStatistics()},
        {QStringLiteral("logStartTime"), time(s.logStartTime())},
        {QStringLiteral("logInterval"), s.logInterval()},
        {QStringLiteral("channels"), channels(s)},
        {QStringLiteral("hasHistogram"), s.hasHistogram()},
        {QStringLiteral("histogramName"), s.histogramName()},
        {QStringLiteral("histogramKind"), s.histogramKind()},
        {QStringLiteral("histogram"), s.histogram() ? numbers(*s.histogram()) : QJsonArray()},
        {QStringLiteral("histogramBins"), histogramBins(s.histogramBins())},
        {QStringLiteral("hasAlarmList"), s.hasAlarmList()},
        {QStringLiteral("alarmStamps"), strings(s.alarmStamps())},
        {QStringLiteral("isWritable"), s.isWritable()},
        {QStringLiteral("comment"), s.comment()},
        {QStringLiteral("memoryImage"), QString::fromLatin1(s.memoryImage().toHex())},
    };
}

QJsonObject SnapshotDescription::toJson(const TabletDevice_Data& snapshot)
{
    QJsonObject object;
    // The names are unique, so each field lands once, and the object sorts them by name.
    for (const auto& field : fields(snapshot))
        object.insert(field.first, field.second);
    return object;
}

QString SnapshotDescription::toText(const TabletDevice_Data& snapshot)
{
    QString text;
    // Walks the fields in list order, so the text keeps the order that the JSON form loses.
    for (const auto& field : fields(snapshot))
        appendText(text, field.first, field.second);
    return text;
}
