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

    /// An ISO 8601 date-time, or a number of seconds after `start`. Invalid when neither, or
    /// outside the years 1900 to 2199 the loggers' clocks can hold.
    static QDateTime parseTime(const QJsonValue& value, const QDateTime& start);

    // Readers of one key of `object`: a missing key leaves `*value` at its default. A present key
    // that is not of the kind asked for, or lies outside the bounds, fails with the error
    // "\"where.key\": reason"; `where` names `object` within its entry ("mission"), empty for the
    // entry itself.

    static bool readTime(const QJsonObject& object, const QString& where, const QString& key, const QDateTime& start,
                         QDateTime* value, QString* error);
    static bool readNumber(const QJsonObject& object, const QString& where, const QString& key, double min, double max,
                           double* value, QString* error);
    static bool readInteger(const QJsonObject& object, const QString& where, const QString& key, int min, int max,
                            int* value, QString* error);
    /// What a sensor measures over the line time (ms): a number is a constant value, an object
    /// {"mean", "swing", "periodHours"} a sine (mean `defaultMean`, swing 0, period 24 h unless
    /// given; the period must be positive).
    static bool readSensor(const QJsonObject& object, const QString& key, double defaultMean,
                           std::function<double(qint64)>* value, QString* error);
    /// Hexadecimal bytes, spaces allowed ("00 1F a5"). False when the text is not that.
    static bool parseHexBytes(const QString& text, QByteArray* bytes);
    /// False, naming the first key of `object` not in `known`, so that a misspelt key is refused
    /// rather than left unread; `where` starts the message ("mission").
    static bool knownKeys(const QJsonObject& object, const QStringList& known, const QString& where, QString* error);
    /// The "memory" object of an entry: address (decimal or 0x-hexadecimal) -> hexadecimal bytes,
    /// each lying wholly within the chip's `memorySize` bytes.
    static bool memoryOverrides(const QJsonObject& entry, int memorySize, QMap<int, QByteArray>* overrides,
                                QString* error);
    /// A password as a user types it, in Windows-1251: blank is eight FFh, otherwise its first
    /// eight bytes padded with 00h.
    static QByteArray parsePassword(const QJsonValue& value);
};
