#pragma once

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
    /// Writes the CSV table in Windows-1251; an empty text on success, else the error text.
    /// The target is replaced only by a complete file.
    QString saveCsv(const QString& fileName) const;
    /// The moment the report was last saved; invalid until then.
    QDateTime saveTime() const { return m_saveTime; }
    void setSaveTime(const QDateTime& time) { m_saveTime = time; }

    const QByteArray& memoryImage() const override { return m_memoryImage; }
    QString familyName() const override { return m_familyName; }
    QString modelName() const override { return m_modelName; }
    QDateTime deviceTime() const override { return m_deviceTime; }
    QDateTime clockSetTime() const override { return QDateTime(); }
    bool setClockSetTime(const QDateTime&) override { return false; }
    QString missionStateText() const override { return m_missionStateText; }
    bool isMissionRunning() const override { return m_missionRunning; }
    bool startMission() override { return false; }
    bool stopMission() override { return false; }
    QDateTime missionStartTime() const override { return m_missionStart; }
    QDateTime missionEndTime() const override { return m_missionEnd; }

    bool logsTemperature() const override { return m_logsTemperature; }
    const Range& temperatureRange() const override { return m_temperatureRange; }
    const Range& newTemperatureRange() const override { return m_temperatureRange; }
    bool temperatureHighAlarm() const override { return m_temperatureHighAlarm; }
    bool temperatureLowAlarm() const override { return m_temperatureLowAlarm; }
    Thresholds temperatureThresholds() const override { return m_temperatureThresholds; }
    Thresholds newTemperatureThresholds() const override { return m_temperatureThresholds; }

    bool logsHumidity() const override { return m_logsHumidity; }
    const Range& humidityRange() const override { return m_humidityRange; }
    const Range& newHumidityRange() const override { return m_humidityRange; }
    bool humidityHighAlarm() const override { return m_humidityHighAlarm; }
    bool humidityLowAlarm() const override { return m_humidityLowAlarm; }
    Thresholds humidityThresholds() const override { return m_humidityThresholds; }
    Thresholds newHumidityThresholds() const override { return m_humidityThresholds; }

    bool isLogValid() const override { return m_logValid; }
    bool isCalibrationDamaged() const override { return m_calibrationDamaged; }
    bool isLogOverflowed() const override { return m_logOverflowed; }
    int logCapacity() const override { return m_logCapacity; }
    int newLogCapacity() const override { return m_logCapacity; }
    int missionSampleCount() const override { return m_missionSampleCount; }
    int deviceSampleCount() const override { return m_deviceSampleCount; }
    int sampleInterval() const override { return m_sampleInterval; }
    int newSampleInterval() const override { return m_sampleInterval; }
    int startDelay() const override { return m_startDelay; }
    int newStartDelay() const override { return m_startDelay; }
    bool isRollover() const override { return m_rollover; }
    bool newRollover() const override { return m_rollover; }
    QDateTime firstSampleTime() const override { return m_firstSampleTime; }
    QDateTime lastSampleTime() const override { return m_lastSampleTime; }

    bool hasStatistics() const override { return m_hasStatistics; }
    QDateTime logStartTime() const override { return m_logStartTime; }
    int logInterval() const override { return m_logInterval; }
    int channelCount() const override { return m_channels.size(); }
    const Channel* channel(int index) const override;

    bool hasHistogram() const override { return m_hasHistogram; }
    QString histogramName() const override { return m_histogramName; }
    int histogramKind() const override { return m_histogramKind; }
    const QVector<double>* histogram() const override;
    const QVector<QPair<double, double>>* histogramBins() const override;

    bool hasAlarmList() const override { return m_hasAlarmList; }
    const QStringList* alarmStamps() const override;

    bool isWritable() const override { return m_writable; }
    QString comment() const override { return m_comment; }

    bool isSnapshot() const override { return true; }

private:
    void copyFrom(const TabletDevice& source);

    QDateTime m_saveTime;
    QByteArray m_memoryImage;
    QString m_familyName;
    QString m_modelName;
    QDateTime m_deviceTime;
    QString m_missionStateText;
    bool m_missionRunning = false;
    QDateTime m_missionStart;
    QDateTime m_missionEnd;

    bool m_logsTemperature = false;
    Range m_temperatureRange;
    Thresholds m_temperatureThresholds;
    bool m_temperatureHighAlarm = false;
    bool m_temperatureLowAlarm = false;

    bool m_logsHumidity = false;
    Range m_humidityRange;
    Thresholds m_humidityThresholds;
    bool m_humidityHighAlarm = false;
    bool m_humidityLowAlarm = false;

    bool m_logValid = false;
    bool m_calibrationDamaged = false;
    bool m_logOverflowed = false;
    int m_logCapacity = 0;
    int m_missionSampleCount = 0;
    int m_deviceSampleCount = 0;
    int m_sampleInterval = 0;
    int m_startDelay = 0;
    bool m_rollover = false;
    QDateTime m_firstSampleTime;
    QDateTime m_lastSampleTime;

    bool m_hasStatistics = false;
    QDateTime m_logStartTime;
    int m_logInterval = 0;
    QVector<Channel> m_channels;

    bool m_hasHistogram = false;
    QString m_histogramName;
    int m_histogramKind = 0;
    QVector<double> m_histogram;
    QVector<QPair<double, double>> m_histogramBins;

    bool m_hasAlarmList = false;
    QStringList m_alarmStamps;

    bool m_writable = false;
    QString m_comment;
};
