#pragma once

#include "loggers/LoggerPasswords.h"
#include "loggers/PagedMemoryReader.h"
#include "onewire/TabletDevice.h"

struct Ds1922Model;

/// The DS1922L/T/E/F and DS1923 loggers (family 0x41; KV-2L/T/E/F and KV-2V): reads the 12 KB
/// memory page by page with the read password, decodes the registers and the 8- or 16-bit log
/// of one or two channels with the factory calibration (and, on the DS1923, the humidity
/// compensation), and programs missions, stops them, stops the clock and writes the comment
/// with the full-access password.
class TabletDevice_DS1922 : public TabletDevice
{
public:
    static constexpr int familyCode = 0x41;
    static constexpr int imageSize = 12288;

    /// A live logger; reads its identification.
    TabletDevice_DS1922(const RomCode& rom, OneWireSession* session);
    /// A logger without session, decoded from a stored memory image (ignored when too short).
    TabletDevice_DS1922(const RomCode& rom, const QByteArray& memoryImage);

    static TabletDevice* create(const RomCode& rom, OneWireSession* session);
    static TabletDevice* create(const RomCode& rom, const QByteArray& memoryImage);
    static int requiredImageSize(const QByteArray&) { return imageSize; }

    bool isDevice() const override { return true; }
    bool readIdentity() override;
    void clearData() override;
    bool readNext(bool* finished, int* percent) override;
    bool readRegisters() override;
    void decode() override;
    bool isMemoryComplete() const override;
    const QByteArray& memoryImage() const override { return image; }
    bool attachSettingsPasswords() override;
    QString familyName() const override;
    QString modelName() const override;
    QDateTime deviceTime() const override { return clockTime; }
    QDateTime clockSetTime() const override { return nextClockSetTime; }
    bool setClockSetTime(const QDateTime& time) override;
    const QStringList& samplingModeNames() const override;
    bool newSecondsSampling() const override { return nextSecondsSampling; }
    void setNewSecondsSampling(int mode) override;
    QString missionStateText() const override;
    bool isMissionRunning() const override;
    bool startMission() override;
    bool stopMission() override;
    QDateTime missionStartTime() const override;
    QDateTime missionEndTime() const override;
    bool logsTemperature() const override;
    bool newLogsTemperature() const override { return nextChannelMode <= 1; }
    const QStringList& temperatureResolutionNames() const override;
    bool newTemperatureHighResolution() const override { return nextTemperature16Bit; }
    void setNewTemperatureHighResolution(int index) override { nextTemperature16Bit = index != 0; }
    const Range& temperatureRange() const override;
    const Range& newTemperatureRange() const override;
    double currentTemperature() const override;
    bool temperatureHighAlarm() const override;
    bool temperatureLowAlarm() const override;
    Thresholds temperatureThresholds() const override { return currentTemperatureThresholds; }
    Thresholds newTemperatureThresholds() const override { return nextTemperatureThresholds; }
    QString setNewTemperatureThresholds(const Thresholds& thresholds) override;
    bool logsHumidity() const override;
    bool newLogsHumidity() const override { return nextChannelMode == 0 || nextChannelMode == 2; }
    const QStringList& humidityResolutionNames() const override;
    bool newHumidityHighResolution() const override { return nextHumidity16Bit; }
    void setNewHumidityHighResolution(int index) override { nextHumidity16Bit = index != 0; }
    const Range& humidityRange() const override;
    const Range& newHumidityRange() const override;
    double currentHumidity() const override;
    bool humidityHighAlarm() const override;
    bool humidityLowAlarm() const override;
    Thresholds humidityThresholds() const override { return currentHumidityThresholds; }
    Thresholds newHumidityThresholds() const override { return nextHumidityThresholds; }
    QString setNewHumidityThresholds(const Thresholds& thresholds) override;
    bool isLogValid() const override { return true; }
    bool isCalibrationDamaged() const override { return calibrationDamaged; }
    const QStringList& channelModeNames() const override;
    int newChannelMode() const override { return nextChannelMode; }
    void setNewChannelMode(int index) override;
    bool isLogOverflowed() const override;
    int logCapacity() const override;
    int newLogCapacity() const override;
    int missionSampleCount() const override { return missionSamples; }
    int deviceSampleCount() const override { return deviceSamples; }
    int sampleInterval() const override { return interval; }
    int maxSampleInterval() const override;
    int newSampleInterval() const override { return nextInterval; }
    QString setNewSampleInterval(int seconds) override;
    int startDelay() const override { return delay; }
    int maxStartDelay() const override;
    int newStartDelay() const override { return nextStartDelay; }
    QString setNewStartDelay(int seconds) override;
    bool isRollover() const override;
    bool newRollover() const override { return nextRollover; }
    bool setNewRollover(bool rollover) override;
    QDateTime firstSampleTime() const override { return firstLogTime; }
    QDateTime lastSampleTime() const override { return lastLogTime; }
    QDateTime newMissionStartTime() const override;
    QDateTime newMissionEndTime() const override;
    bool canStopClock() const override { return true; }
    bool isClockStopped() const override;
    bool setClockStopped(bool stop) override;
    bool hasStatistics() const override { return true; }
    QDateTime logStartTime() const override { return firstLogTime; }
    int logInterval() const override { return interval; }
    int channelCount() const override;
    const Channel* channel(int index) const override;
    bool isWritable() const override { return true; }
    int maxCommentLength() const override;
    QString comment() const override { return commentText; }
    QString writeComment(const QString& text) override;
    bool supportsPasswords() const override { return true; }
    bool isPasswordEnabled() const override;
    bool usesSettingsPasswords() const override { return passwords.readSource() == LoggerPasswords::Source::Settings; }
    void setPasswords(const QString& readPassword, const QString& fullPassword) override;

private:
    void setUpChannels();
    bool setModel(quint8 configuration);

    bool readBlock(int address, int length, QByteArray* data);
    bool refreshRegisterPages();
    void keepRead(int address, const QByteArray& bytes);
    bool writeMemory(int address, const QByteArray& bytes);
    bool writeAttempt(int address, const QByteArray& bytes);
    bool writeRegisterTail(int address);
    bool sendPasswordCommand(quint8 command);
    bool stopRunningMission();
    QByteArray missionRegisterPage() const;

    void decodeRegisters(const QByteArray& pages);
    void decodeLog();
    QVector<double> readSamples(int base, bool sixteenBit, int count, int oldest, int capacity,
                                const Range& range) const;
    int currentMode() const;
    static int capacity(int mode, bool temperature16Bit, bool humidity16Bit);

    QByteArray image;
    PagedMemoryReader reader;
    const Ds1922Model* model = nullptr;
    /// The register pages (0x200-0x23F) as last read from the logger or the image.
    QByteArray registerPages;

    // Decoded registers.
    QDateTime clockTime;
    QDateTime missionStamp;
    quint8 clockControl = 0;
    quint8 missionControl = 0;
    quint8 alarmStatus = 0;
    quint8 generalStatus = 0;
    quint8 passwordControl = 0;
    int interval = 0;
    int delay = 0;
    int missionSamples = 0;
    int deviceSamples = 0;
    int latestTemperature = 0;
    int latestHumidity = 0;
    Thresholds currentTemperatureThresholds;
    Thresholds currentHumidityThresholds;
    QDateTime firstLogTime;
    QDateTime lastLogTime;
    QString commentText;
    Channel temperature;
    Channel humidity;

    // Settings of the next mission.
    QDateTime nextClockSetTime;
    Thresholds nextTemperatureThresholds;
    Thresholds nextHumidityThresholds;
    int nextInterval = 60;
    int nextStartDelay = 0;
    bool calibrationDamaged = false;
    bool nextSecondsSampling = false;
    bool nextTemperature16Bit = false;
    bool nextHumidity16Bit = false;
    bool nextRollover = false;
    int nextChannelMode = 1;
    LoggerPasswords passwords;
};
