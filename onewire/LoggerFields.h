#pragma once

#include "onewire/TabletDevice.h"

#include <type_traits>
#include <utility>

/// The decoded fields of a logger in the order of the device interface, one row each. The
/// snapshot copies them, kvltool describes them under their getter's name, the tests' fake
/// answers them and the tests' comparison checks them: a new field is one new row here.
///
/// VALUE(Type, getter, guard)
///     The answer of `getter`: a `Type` or a const reference to one. A copy takes it only while
///     the source answers true to `guard` (a `TabletDevice` predicate), or always (`Always`).
///     kvltool shows it by its type: a time, a range, a pair of thresholds, a number, a text.
/// LIST(Type, getter, flag)
///     An optional list answered as a `const Type*`, present only while the bool field `flag`
///     holds; a copy whose source holds the flag but hands out no list clears the flag.
/// SPECIAL(name)
///     A field with an access of its own (the ROM, the channels, the memory image); every user
///     of the table handles these by hand.
#define KV_LOGGER_FIELDS(VALUE, LIST, SPECIAL)                                                                         \
    SPECIAL(rom)                                                                                                       \
    VALUE(QString, familyName, Always)                                                                                 \
    VALUE(QString, modelName, Always)                                                                                  \
    VALUE(QDateTime, deviceTime, Always)                                                                               \
    VALUE(QString, missionStateText, Always)                                                                           \
    VALUE(bool, isMissionRunning, Always)                                                                              \
    VALUE(QDateTime, missionStartTime, Always)                                                                         \
    VALUE(QDateTime, missionEndTime, Always)                                                                           \
    VALUE(bool, logsTemperature, Always)                                                                               \
    VALUE(TabletDevice::Range, temperatureRange, &TabletDevice::logsTemperature)                                       \
    VALUE(TabletDevice::Thresholds, temperatureThresholds, &TabletDevice::logsTemperature)                             \
    VALUE(bool, temperatureHighAlarm, &TabletDevice::logsTemperature)                                                  \
    VALUE(bool, temperatureLowAlarm, &TabletDevice::logsTemperature)                                                   \
    VALUE(bool, logsHumidity, Always)                                                                                  \
    VALUE(TabletDevice::Range, humidityRange, &TabletDevice::logsHumidity)                                             \
    VALUE(TabletDevice::Thresholds, humidityThresholds, &TabletDevice::logsHumidity)                                   \
    VALUE(bool, humidityHighAlarm, &TabletDevice::logsHumidity)                                                        \
    VALUE(bool, humidityLowAlarm, &TabletDevice::logsHumidity)                                                         \
    VALUE(bool, isLogValid, Always)                                                                                    \
    VALUE(bool, isCalibrationDamaged, Always)                                                                          \
    VALUE(bool, isLogOverflowed, &TabletDevice::isLogValid)                                                            \
    VALUE(int, logCapacity, &TabletDevice::isLogValid)                                                                 \
    VALUE(int, missionSampleCount, &TabletDevice::isLogValid)                                                          \
    VALUE(int, deviceSampleCount, &TabletDevice::isLogValid)                                                           \
    VALUE(int, sampleInterval, &TabletDevice::isLogValid)                                                              \
    VALUE(int, startDelay, &TabletDevice::isLogValid)                                                                  \
    VALUE(bool, isRollover, &TabletDevice::isLogValid)                                                                 \
    VALUE(QDateTime, firstSampleTime, &TabletDevice::isLogValid)                                                       \
    VALUE(QDateTime, lastSampleTime, &TabletDevice::isLogValid)                                                        \
    VALUE(bool, hasStatistics, Always)                                                                                 \
    VALUE(QDateTime, logStartTime, &TabletDevice::hasStatistics)                                                       \
    VALUE(int, logInterval, &TabletDevice::hasStatistics)                                                              \
    SPECIAL(channels)                                                                                                  \
    VALUE(bool, hasHistogram, Always)                                                                                  \
    VALUE(QString, histogramName, &TabletDevice::hasHistogram)                                                         \
    VALUE(int, histogramKind, &TabletDevice::hasHistogram)                                                             \
    LIST(QVector<double>, histogram, hasHistogram)                                                                     \
    LIST(LoggerFields::Bins, histogramBins, hasHistogram)                                                              \
    VALUE(bool, hasAlarmList, Always)                                                                                  \
    LIST(QStringList, alarmStamps, hasAlarmList)                                                                       \
    VALUE(bool, isWritable, Always)                                                                                    \
    VALUE(QString, comment, &TabletDevice::isWritable)                                                                 \
    SPECIAL(memoryImage)

/// The type `getter` answers, as the device interface declares it.
#define KV_LOGGER_ANSWER(getter) decltype(std::declval<const TabletDevice&>().getter())

/// For a table user with nothing to do for a kind of row.
#define KV_LOGGER_SKIP(...)

/// The override of a VALUE row answering from the class's `fieldValues()`, its
/// LoggerFields::Values.
#define KV_LOGGER_VALUE_OVERRIDE(Type, getter, guard)                                                                  \
    KV_LOGGER_ANSWER(getter) getter() const override                                                                   \
    {                                                                                                                  \
        return fieldValues().getter;                                                                                   \
    }

namespace LoggerFields {

using Bins = QVector<QPair<double, double>>;

/// A predicate of the source device a field is copied under; Always is no condition.
using Guard = bool (TabletDevice::*)() const;
constexpr Guard Always = nullptr;

inline bool holds(const TabletDevice& source, Guard guard)
{
    return !guard || (source.*guard)();
}

/// Storage for every VALUE and LIST row, named as its getter; defaults answer as the base does.
struct Values
{
#define KV_LOGGER_MEMBER(Type, getter, ...) Type getter{};
    KV_LOGGER_FIELDS(KV_LOGGER_MEMBER, KV_LOGGER_MEMBER, KV_LOGGER_SKIP)
#undef KV_LOGGER_MEMBER
};

// A row whose type does not match its getter would be copied with a conversion; refuse it.
#define KV_LOGGER_CHECK_VALUE(Type, getter, guard)                                                                     \
    static_assert(std::is_same<std::decay_t<KV_LOGGER_ANSWER(getter)>, Type>::value,                                   \
                  #getter " answers another type than its row says");                                                  \
    static_assert(std::is_convertible<decltype(guard), Guard>::value, #getter " needs a guard");
#define KV_LOGGER_CHECK_LIST(Type, getter, flag)                                                                       \
    static_assert(std::is_same<KV_LOGGER_ANSWER(getter), const Type*>::value,                                          \
                  #getter " answers another type than its row says");                                                  \
    static_assert(std::is_same<KV_LOGGER_ANSWER(flag), bool>::value, #flag " is no flag");
KV_LOGGER_FIELDS(KV_LOGGER_CHECK_VALUE, KV_LOGGER_CHECK_LIST, KV_LOGGER_SKIP)
#undef KV_LOGGER_CHECK_VALUE
#undef KV_LOGGER_CHECK_LIST

} // namespace LoggerFields
