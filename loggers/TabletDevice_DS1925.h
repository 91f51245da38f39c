#pragma once

#include "loggers/Ds1925Image.h"
#include "loggers/Ds1925Protocol.h"
#include "loggers/LoggerPasswords.h"
#include "onewire/TabletDevice.h"

/// The DS1925L-F5 temperature logger (family 0x53), sold as the VA-5V of the VI-5 series. Its
/// memory image runs from 0x0000 to the end of the filled log (up to 125,440 log bytes, which
/// never wrap), its clock and mission stamp are binary second counts, and every memory or
/// device operation goes through the chip's command frame. The decoding is Ds1925Image's, the
/// line protocol Ds1925Protocol's.
class TabletDevice_DS1925 : public TabletDevice
{
public:
    static constexpr int familyCode = 0x53;
    static constexpr int fullImageSize = Ds1925Image::fullImageSize;

    static TabletDevice* create(const RomCode& rom, OneWireSession* session);
    static TabletDevice* create(const RomCode& rom, const QByteArray& memoryImage);

    /// The image length a full read needs (Ds1925Image::requiredSize).
    static int requiredImageSize(const QByteArray& image) { return Ds1925Image::requiredSize(image); }

    /// A live logger; reads its identification. Without a session, an empty logger.
    TabletDevice_DS1925(const RomCode& rom, OneWireSession* session);

    bool isDevice() const override { return true; }
    bool readIdentity() override;
    void clearData() override;
    bool readNext(bool* finished, int* percent) override;
    bool readRegisters() override;
    void decode() override;
    bool isMemoryComplete() const override;
    QDateTime readTime() const override { return m_readStartTime; }
    const QByteArray& memoryImage() const override { return m_image; }
    bool attachSettingsPasswords() override;
    QString familyName() const override { return m_familyText; }
    QString modelName() const override { return m_modelText; }
    QDateTime deviceTime() const override { return m_registers.clock; }
    QDateTime clockSetTime() const override { return m_clockSet; }
    bool setClockSetTime(const QDateTime& time) override;
    const QStringList& samplingModeNames() const override;
    bool newSecondsSampling() const override { return m_next.secondsSampling; }
    void setNewSecondsSampling(int mode) override;
    QString missionStateText() const override;
    bool isMissionRunning() const override { return m_registers.missionRunning; }
    bool startMission() override;
    bool stopMission() override;
    QDateTime missionStartTime() const override { return m_registers.missionStartTime(); }
    QDateTime missionEndTime() const override;
    bool logsTemperature() const override { return true; }
    bool newLogsTemperature() const override { return true; }
    const QStringList& temperatureResolutionNames() const override;
    bool newTemperatureHighResolution() const override { return m_next.highResolution; }
    void setNewTemperatureHighResolution(int index) override { m_next.highResolution = index > 0; }
    const Range& temperatureRange() const override;
    const Range& newTemperatureRange() const override;
    double currentTemperature() const override;
    bool temperatureHighAlarm() const override { return m_registers.highFlag; }
    bool temperatureLowAlarm() const override { return m_registers.lowFlag; }
    Thresholds temperatureThresholds() const override { return m_registers.thresholds; }
    Thresholds newTemperatureThresholds() const override { return m_next.thresholds; }
    QString setNewTemperatureThresholds(const Thresholds& thresholds) override;
    bool isLogValid() const override { return true; }
    bool isLogOverflowed() const override { return m_registers.missionCount > logCapacity(); }
    int logCapacity() const override { return m_registers.logCapacity(); }
    int newLogCapacity() const override;
    int missionSampleCount() const override { return m_registers.missionCount; }
    int deviceSampleCount() const override { return m_registers.deviceCount; }
    int sampleInterval() const override { return m_registers.interval; }
    int maxSampleInterval() const override;
    int newSampleInterval() const override { return m_next.interval; }
    QString setNewSampleInterval(int seconds) override;
    int startDelay() const override { return m_registers.startDelay; }
    int maxStartDelay() const override;
    int newStartDelay() const override { return m_next.startDelay; }
    QString setNewStartDelay(int seconds) override;
    bool isRollover() const override { return false; }
    bool newRollover() const override { return false; }
    bool setNewRollover(bool rollover) override { return !rollover; }
    QDateTime firstSampleTime() const override { return m_registers.firstSample; }
    QDateTime lastSampleTime() const override { return m_registers.lastSample; }
    QDateTime newMissionStartTime() const override;
    QDateTime newMissionEndTime() const override;
    bool canStopClock() const override { return true; }
    bool isClockStopped() const override { return !m_registers.oscillator; }
    bool setClockStopped(bool stop) override;
    bool hasStatistics() const override { return true; }
    QDateTime logStartTime() const override { return m_registers.firstSample; }
    int logInterval() const override { return m_registers.interval; }
    int channelCount() const override { return 1; }
    const Channel* channel(int index) const override { return index == 0 ? &m_temperature : nullptr; }
    bool isWritable() const override { return true; }
    int maxCommentLength() const override;
    QString comment() const override { return m_commentText; }
    QString writeComment(const QString& text) override;
    bool supportsPasswords() const override { return true; }
    bool isPasswordEnabled() const override { return m_registers.passwordEnabled; }
    bool usesSettingsPasswords() const override;
    void setPasswords(const QString& readPassword, const QString& fullPassword) override;
    bool canReadVoltage() const override { return true; }
    double readVoltage(QString* error) override;

private:
    /// Settings of the next mission.
    struct NextMission
    {
        Thresholds thresholds;
        int interval = 0;
        int startDelay = 0;
        bool secondsSampling = false;
        bool highResolution = false;
    };

    /// Takes a stored memory image and decodes it; an image shorter than it needs leaves the
    /// logger empty.
    void loadImage(const QByteArray& memoryImage);
    void setNames();
    void decodeRegisters();
    QByteArray registerPageForMission() const;
    bool readRegisterPageInto();
    QString failedCommentWrite() const;
    bool writeUserPage(int address, const QByteArray& page);

    QByteArray m_image;
    QString m_familyText;
    QString m_modelText;
    Ds1925Registers m_registers;
    NextMission m_next;
    QDateTime m_clockSet;
    QString m_commentText;
    Channel m_temperature;
    LoggerPasswords m_passwords;
    Ds1925Protocol m_protocol;
};
