#pragma once

#include "sim/SimLine.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

/// Builds simulated lines from scenario files (JSON; the format is described in the README).
/// The built-in demonstration line is a scenario compiled into the program.
class SimScenario
{
public:
    /// The resource path of the built-in scenario.
    static QString builtInFile();
    /// The line a scenario file describes; null with the reason in `error` when the file cannot
    /// be read, is not a valid scenario, or says the adapter is missing.
    static std::shared_ptr<SimLine> loadLine(const QString& file, QString* error);
    static std::shared_ptr<SimLine> fromJson(const QByteArray& json, QString* error);

    // Helpers for the chips' own keys, shared so that every chip reads them alike.

    /// An ISO 8601 date-time, or a number of seconds after `start`. Invalid when neither.
    static QDateTime parseTime(const QJsonValue& value, const QDateTime& start);
    /// Hexadecimal bytes, spaces allowed ("00 1F a5"). False when the text is not that.
    static bool parseHexBytes(const QString& text, QByteArray* bytes);
    /// False, naming the first key of `object` not in `known`, so that a misspelt key is refused
    /// rather than left unread; `where` starts the message ("mission").
    static bool knownKeys(const QJsonObject& object, const QStringList& known, const QString& where,
                          QString* error);
    /// The "memory" object of an entry: address (decimal or 0x-hexadecimal) -> hexadecimal bytes.
    static bool memoryOverrides(const QJsonObject& entry, QMap<int, QByteArray>* overrides, QString* error);
    /// A password as a user types it, in Windows-1251: blank is eight FFh, otherwise its first
    /// eight bytes padded with 00h.
    static QByteArray parsePassword(const QJsonValue& value);
    /// What a sensor measures over the line time (ms): a number is a constant value, an object
    /// {"mean", "swing", "periodHours"} a sine (mean `defaultMean`, swing 0, period 24 h unless
    /// given). Null when the value is neither or the period is not positive.
    static std::function<double(qint64)> parseSensor(const QJsonValue& value, double defaultMean);
};
