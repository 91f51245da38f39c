/*
 * Declares the DS1921 device. It is a TabletDevice whose identity comes from the ROM, and whose
 * memory image is read and decoded through Ds1921Protocol and Ds1921Image. It keeps the next
 * mission's settings apart from the decoded registers until startMission() writes them.
 */
#pragma once

#include "loggers/Ds1921Image.h"
#include "loggers/Ds1921Protocol.h"
#include "onewire/TabletDevice.h"

#include <QByteArray>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

/// The DS1921G/H/Z temperature loggers (family 0x21, series KV-1): reads the 8 KB memory page
/// by page and decodes it (Ds1921Image: clock, mission registers, the 2048-sample log, the
/// 64-bin histogram and the alarm periods), and programs, stops and comments the logger over
/// its protocol (Ds1921Protocol).
class TabletDevice_DS1921 : public TabletDevice
{
public:
    // First ROM byte of this family; the factory registration and the image create() check it.
    static constexpr int familyCode = 0x21;
    // Length of a complete memory image; shorter images are neither loaded nor counted as
    // complete.
    static constexpr int imageSize = Ds1921Image::size;

    TabletDevice_DS1921(const RomCode& rom, OneWireSession* session);

    // Builds a device on a live session; its identity comes from the ROM.
    static TabletDevice* create(const RomCode& rom, OneWireSession* session);
    /// Null when the ROM is not a DS1921's or the image is shorter than the memory.
    static TabletDevice* create(const RomCode& rom, const QByteArray& memoryImage);
    // The needed size does not depend on the image given.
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
    // Sets the names, the range, the default thresholds and the histogram bins from the ROM's
    // model.
    void identifyFromRom();
    /// Keeps and decodes a stored image; nothing when it is shorter than the memory.
    void loadImage(const QByteArray& memoryImage);
    // These four write helpers send without selecting the device; their callers run selectRetry()
    // first.
    bool writeControl();
    bool writeStatus();
    bool clearMemory();
    bool stopMissionRecords();

    // Holds references to the base's read-continuation flag and read time, handed over in the
    // constructor.
    Ds1921Protocol m_protocol;
    QString m_family;
    QString m_model;
    Range m_range;
    // The memory as read or loaded: empty, partly read, or at least imageSize bytes when complete.
    QByteArray m_image;
    // Decoded registers, which the answer methods read. Write methods change them, some before
    // sending and some after.
    Ds1921Registers m_registers;
    // Decoded log: the temperature channel, the histogram, its bins and the alarm list.
    Ds1921Log m_log;

    // Settings of the next mission.
    Thresholds m_nextThresholds;
    // In seconds; startMission() sends it divided by 60.
    int m_nextInterval = 60;
    // In seconds, as accepted by setNewStartDelay(); it is sent as whole minutes.
    int m_nextDelay = 0;
    bool m_nextRollover = false;
    // An invalid time means the current time is used at start.
    QDateTime m_nextClockTime;
};
