#pragma once

#include "onewire/LoggerFields.h"
#include "onewire/TabletDevice.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

/// A logger frozen at one moment: a device that answers the logger interface from values copied
/// once from another device (a live logger, a model decoded from a KVL file, or another
/// snapshot), together with the raw memory image and the ROM code. It never touches the line:
/// operations on the logger itself and the settings of a next mission answer false, 0, an
/// invalid time or an empty list or text, as the base does, except that the next-mission
/// values that have a recorded counterpart answer with the recorded value.
/// Writes the logger as a KVL file or a CSV table; its PDF report is written above it
/// (report/SnapshotReport.h).
class TabletDevice_Data : public TabletDevice
{
public:
    /// A snapshot of `source`; with no source an empty snapshot (eight zero ROM words, no model
    /// name) that loadKvl never hands out.
    explicit TabletDevice_Data(const TabletDevice* source);

    /// Writes the KVL file; an empty text on success, else the error text. The target is
    /// replaced only by a complete file.
    QString saveKvl(const QString& fileName) const;
    /// Writes the CSV table in Windows-1251; an empty text on success, else the error text and,
    /// in `reason`, the system's reason. The target is replaced only by a complete file.
    QString saveCsv(const QString& fileName, QString* reason = nullptr) const;
    /// The moment the report was last saved; invalid until then.
    QDateTime saveTime() const { return m_saveTime; }
    void setSaveTime(const QDateTime& time) { m_saveTime = time; }

    // Every field of the logger, answered from the copy.
#define KV_SNAPSHOT_LIST(Type, getter, flag)                                                                           \
    const Type* getter() const override                                                                                \
    {                                                                                                                  \
        return m_fields.flag ? &m_fields.getter : nullptr;                                                             \
    }
    KV_LOGGER_FIELDS(KV_LOGGER_VALUE_OVERRIDE, KV_SNAPSHOT_LIST, KV_LOGGER_SKIP)
#undef KV_SNAPSHOT_LIST
    const QByteArray& memoryImage() const override
    {
        return m_memoryImage;
    }
    int channelCount() const override
    {
        return m_channels.size();
    }
    const Channel* channel(int index) const override;

    // The next mission's values that have a recorded counterpart.
    const Range& newTemperatureRange() const override
    {
        return m_fields.temperatureRange;
    }
    Thresholds newTemperatureThresholds() const override
    {
        return m_fields.temperatureThresholds;
    }
    const Range& newHumidityRange() const override
    {
        return m_fields.humidityRange;
    }
    Thresholds newHumidityThresholds() const override
    {
        return m_fields.humidityThresholds;
    }
    int newLogCapacity() const override
    {
        return m_fields.logCapacity;
    }
    int newSampleInterval() const override
    {
        return m_fields.sampleInterval;
    }
    int newStartDelay() const override
    {
        return m_fields.startDelay;
    }
    bool newRollover() const override
    {
        return m_fields.isRollover;
    }

    // A frozen logger acts on nothing.
    QDateTime clockSetTime() const override
    {
        return QDateTime();
    }
    bool setClockSetTime(const QDateTime&) override
    {
        return false;
    }
    bool startMission() override
    {
        return false;
    }
    bool stopMission() override
    {
        return false;
    }

    bool isSnapshot() const override
    {
        return true;
    }

private:
    void copyFrom(const TabletDevice& source);
    const LoggerFields::Values& fieldValues() const
    {
        return m_fields;
    }

    QDateTime m_saveTime;
    LoggerFields::Values m_fields;
    QByteArray m_memoryImage;
    QVector<Channel> m_channels;
};
