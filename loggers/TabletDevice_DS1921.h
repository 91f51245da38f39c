#pragma once

#include "loggers/PagedMemoryReader.h"
#include "onewire/TabletDevice.h"

#include <QByteArray>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

/// The DS1921G/H/Z temperature loggers (family 0x21, series KV-1): reads the 8 KB memory page
/// by page, decodes clock, mission registers, the 2048-sample log, the 64-bin histogram and
/// the alarm periods, and programs, stops and comments the logger.
class TabletDevice_DS1921 : public TabletDevice
{
public:
    static constexpr int familyCode = 0x21;
    static constexpr int imageSize = 8192;

    TabletDevice_DS1921(const RomCode& rom, OneWireSession* session);

    static TabletDevice* create(const RomCode& rom, OneWireSession* session);
    /// Null when the model cannot be named from the ROM or the image is shorter than the memory.
    static TabletDevice* create(const RomCode& rom, const QByteArray& memoryImage);
    static int requiredImageSize(const QByteArray&) { return imageSize; }

    bool isDevice() const override;
    bool readIdentity() override;
    void clearData() override;
    bool readNext(bool* finished, int* percent) override;
    bool readRegisters() override;
    void decode() override;
    bool isMemoryComplete() const override;
    const QByteArray& memoryImage() const override;
    bool attachSettingsPasswords() override;
    QString familyName() const override;
    QString modelName() const override;
    QDateTime deviceTime() const override;
    QDateTime clockSetTime() const override;
    bool setClockSetTime(const QDateTime& time) override;
    QString missionStateText() const override;
    bool isMissionRunning() const override;
    bool startMission() override;
    bool stopMission() override;
    QDateTime missionStartTime() const override;
    QDateTime missionEndTime() const override;
    bool logsTemperature() const override;
    bool newLogsTemperature() const override;
    const Range& temperatureRange() const override;
    const Range& newTemperatureRange() const override;
    double currentTemperature() const override;
    bool temperatureHighAlarm() const override;
    bool temperatureLowAlarm() const override;
    Thresholds temperatureThresholds() const override;
    Thresholds newTemperatureThresholds() const override;
    QString setNewTemperatureThresholds(const Thresholds& thresholds) override;
    bool isLogValid() const override;
    bool isLogOverflowed() const override;
    int logCapacity() const override;
    int newLogCapacity() const override;
    int missionSampleCount() const override;
    int deviceSampleCount() const override;
    int sampleInterval() const override;
    int maxSampleInterval() const override;
    int newSampleInterval() const override;
    QString setNewSampleInterval(int seconds) override;
    int startDelay() const override;
    int maxStartDelay() const override;
    int newStartDelay() const override;
    QString setNewStartDelay(int seconds) override;
    bool isRollover() const override;
    bool newRollover() const override;
    bool setNewRollover(bool rollover) override;
    QDateTime firstSampleTime() const override;
    QDateTime lastSampleTime() const override;
    QDateTime newMissionStartTime() const override;
    QDateTime newMissionEndTime() const override;
    bool canStopClock() const override;
    bool isClockStopped() const override;
    bool setClockStopped(bool stop) override;
    bool hasStatistics() const override;
    QDateTime logStartTime() const override;
    int logInterval() const override;
    int channelCount() const override;
    const Channel* channel(int index) const override;
    bool hasHistogram() const override;
    QString histogramName() const override;
    int histogramKind() const override;
    const QVector<double>* histogram() const override;
    const QVector<QPair<double, double>>* histogramBins() const override;
    bool hasAlarmList() const override;
    const QStringList* alarmStamps() const override;
    bool isWritable() const override;
    int maxCommentLength() const override;
    QString comment() const override;
    QString writeComment(const QString& text) override;

private:
    /// Control register 0x20E as seven flags (bit 7 first; bit 5 unused).
    struct ControlRecord
    {
        bool oscillatorEnabled = false;
        bool memoryClearEnable = false;
        bool missionDisabled = false;
        bool rollover = false;
        bool lowAlarmSearch = false;
        bool highAlarmSearch = false;
        bool timerAlarmSearch = false;
    };

    /// Status register 0x214 as seven flags (bit 7 first; bit 3 unused).
    struct StatusRecord
    {
        bool converterBusy = false;
        bool memoryCleared = false;
        bool missionInProgress = false;
        bool sampleInProgress = false;
        bool lowAlarm = false;
        bool highAlarm = false;
        bool timerAlarm = false;
    };

    struct AlarmPeriod
    {
        QDateTime start;
        QDateTime end;
    };

    void identifyFromRom();
    void decodeRegisters();
    void decodeLog();
    void decodeAlarmPeriods();
    QVector<AlarmPeriod> alarmPeriods(int recordsAddress) const;

    void buildBins();
    PagedMemoryReader reader();
    bool readBlock(int address, int length, QByteArray* bytes);
    bool sendBytes(const QByteArray& bytes);
    bool writeMemory(int address, const QByteArray& bytes);
    bool writeMemoryOnce(int address, const QByteArray& bytes);
    bool writeControl();
    bool writeStatus();
    bool clearMemory();
    bool stopMissionRecords();

    quint8 controlByte() const;
    quint8 statusByte() const;

    QString m_family;
    QString m_model;
    Range m_range;
    QByteArray m_image;

    // Decoded registers.
    QDateTime m_clockReading;
    QDateTime m_clock;
    QDateTime m_missionStamp;
    ControlRecord m_control;
    StatusRecord m_status;
    Thresholds m_thresholds{0, 0};
    double m_latestTemperature = 0.0;
    int m_interval = 0;
    int m_delay = 0;
    int m_missionSamples = 0;
    int m_deviceSamples = 0;
    bool m_overflowed = false;
    QDateTime m_firstTime;
    QDateTime m_lastTime;
    QString m_commentText;
    QString m_stateText;

    // Decoded log.
    Channel m_temperatures;
    QVector<double> m_histogramCounts;
    QVector<QPair<double, double>> m_bins;
    QVector<AlarmPeriod> m_lowPeriods;
    QVector<AlarmPeriod> m_highPeriods;
    QStringList m_alarmTable;

    // Settings of the next mission.
    Thresholds m_nextThresholds;
    int m_nextInterval = 60;
    int m_nextDelay = 0;
    bool m_nextRollover = false;
    QDateTime m_nextClockTime;
};
