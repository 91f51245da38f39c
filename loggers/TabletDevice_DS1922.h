/*
 * Declares the logger class for family 0x41, which keeps a memory image, the registers decoded
 * from it and one or two channels, along with a separate set of settings for the next mission. The
 * current-state getters read m_registers. The new* getters read the m_next members. The inline
 * new-mission setters change only those members, so current and pending values can differ. Read
 * and full-access passwords are taken from m_passwords, which also records where each one came
 * from.
 */
#pragma once

#include "loggers/Ds1922Image.h"
#include "loggers/Ds1922Protocol.h"
#include "loggers/LoggerPasswords.h"
#include "onewire/TabletDevice.h"

struct Ds1922Model;

/// The DS1922L/T/E/F and DS1923 loggers (family 0x41; KV-2L/T/E/F and KV-2V): reads the 12 KB
/// memory page by page with the read password, decodes the registers and the 8- or 16-bit log
/// of one or two channels with the factory calibration (and, on the DS1923, the humidity
/// compensation), and programs missions, stops them, stops the clock and writes the comment
/// with the full-access password. The decoding is Ds1922Image's, the line protocol
/// Ds1922Protocol's.
class TabletDevice_DS1922 : public TabletDevice
{
public:
    static constexpr int familyCode = 0x41;
    // Fixed for this family. requiredImageSize returns it whatever image it is given, so
    // completeness is a plain size comparison.
    static constexpr int imageSize = Ds1922Image::size;

    /// A live logger; reads its identification. Without a session, an empty logger.
    TabletDevice_DS1922(const RomCode& rom, OneWireSession* session);

    // The first overload works against a live logger through the session. The second builds a
    // logger from a stored memory image, with no line to talk to.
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
    const QByteArray& memoryImage() const override { return m_image; }
    bool attachSettingsPasswords() override;
    QString familyName() const override;
    QString modelName() const override;
    // The logger's clock as last decoded from the registers. clockSetTime is instead the pending
    // time kept for the next mission.
    QDateTime deviceTime() const override { return m_registers.clock; }
    QDateTime clockSetTime() const override { return m_nextClockSetTime; }
    bool setClockSetTime(const QDateTime& time) override;
    const QStringList& samplingModeNames() const override;
    bool newSecondsSampling() const override { return m_nextSecondsSampling; }
    void setNewSecondsSampling(int mode) override;
    QString missionStateText() const override;
    bool isMissionRunning() const override;
    bool startMission() override;
    bool stopMission() override;
    QDateTime missionStartTime() const override;
    QDateTime missionEndTime() const override;
    bool logsTemperature() const override;
    // Channel mode 0 logs both channels, 1 temperature alone and 2 humidity alone. Temperature is
    // on for any mode up to 1.
    bool newLogsTemperature() const override { return m_nextChannelMode <= 1; }
    const QStringList& temperatureResolutionNames() const override;
    bool newTemperatureHighResolution() const override { return m_nextTemperature16Bit; }
    // Index 0 picks 8-bit samples and any other index 16-bit. The humidity setter below follows
    // the same rule.
    void setNewTemperatureHighResolution(int index) override { m_nextTemperature16Bit = index != 0; }
    const Range& temperatureRange() const override;
    const Range& newTemperatureRange() const override;
    double currentTemperature() const override;
    bool temperatureHighAlarm() const override;
    bool temperatureLowAlarm() const override;
    Thresholds temperatureThresholds() const override { return m_registers.temperatureThresholds; }
    Thresholds newTemperatureThresholds() const override { return m_nextTemperatureThresholds; }
    QString setNewTemperatureThresholds(const Thresholds& thresholds) override;
    bool logsHumidity() const override;
    // Humidity is on only in modes 0 and 2, so the default mode 1 (see m_nextChannelMode) logs
    // temperature only.
    bool newLogsHumidity() const override { return m_nextChannelMode == 0 || m_nextChannelMode == 2; }
    const QStringList& humidityResolutionNames() const override;
    bool newHumidityHighResolution() const override { return m_nextHumidity16Bit; }
    void setNewHumidityHighResolution(int index) override { m_nextHumidity16Bit = index != 0; }
    const Range& humidityRange() const override;
    const Range& newHumidityRange() const override;
    double currentHumidity() const override;
    bool humidityHighAlarm() const override;
    bool humidityLowAlarm() const override;
    Thresholds humidityThresholds() const override { return m_registers.humidityThresholds; }
    Thresholds newHumidityThresholds() const override { return m_nextHumidityThresholds; }
    QString setNewHumidityThresholds(const Thresholds& thresholds) override;
    // Always reported valid, so callers never reject this logger's log on that check.
    bool isLogValid() const override { return true; }
    bool isCalibrationDamaged() const override { return m_calibrationDamaged; }
    const QStringList& channelModeNames() const override;
    int newChannelMode() const override { return m_nextChannelMode; }
    void setNewChannelMode(int index) override;
    bool isLogOverflowed() const override;
    int logCapacity() const override;
    int newLogCapacity() const override;
    // The mission count and the device's lifetime count are separate register fields, and both are
    // reported as decoded.
    int missionSampleCount() const override { return m_registers.missionSamples; }
    int deviceSampleCount() const override { return m_registers.deviceSamples; }
    int sampleInterval() const override { return m_registers.interval; }
    int maxSampleInterval() const override;
    int newSampleInterval() const override { return m_nextInterval; }
    QString setNewSampleInterval(int seconds) override;
    int startDelay() const override { return m_registers.delay; }
    int maxStartDelay() const override;
    int newStartDelay() const override { return m_nextStartDelay; }
    QString setNewStartDelay(int seconds) override;
    bool isRollover() const override;
    bool newRollover() const override { return m_nextRollover; }
    bool setNewRollover(bool rollover) override;
    QDateTime firstSampleTime() const override { return m_registers.firstLogTime; }
    QDateTime lastSampleTime() const override { return m_registers.lastLogTime; }
    QDateTime newMissionStartTime() const override;
    QDateTime newMissionEndTime() const override;
    // Stopping the clock is always offered for this family. setClockStopped does the work.
    bool canStopClock() const override { return true; }
    bool isClockStopped() const override;
    bool setClockStopped(bool stop) override;
    bool hasStatistics() const override { return true; }
    // Both the log start and the first sample time come from firstLogTime, and logInterval equals
    // sampleInterval.
    QDateTime logStartTime() const override { return m_registers.firstLogTime; }
    int logInterval() const override { return m_registers.interval; }
    int channelCount() const override;
    const Channel* channel(int index) const override;
    bool isWritable() const override { return true; }
    int maxCommentLength() const override;
    QString comment() const override { return m_commentText; }
    QString writeComment(const QString& text) override;
    bool supportsPasswords() const override { return true; }
    bool isPasswordEnabled() const override;
    // True only while the read password comes from the settings store. The full-access source is
    // not consulted.
    bool usesSettingsPasswords() const override
    {
        return m_passwords.readSource() == LoggerPasswords::Source::Settings;
    }
    void setPasswords(const QString& readPassword, const QString& fullPassword) override;

private:
    /// Takes a stored memory image and decodes it; an image shorter than imageSize leaves the
    /// logger empty.
    void loadImage(const QByteArray& memoryImage);
    void setUpChannels();
    bool setModel(const Ds1922Model* model);

    bool refreshRegisterPages();
    void keepRead(int address, const QByteArray& bytes);
    bool writeMemory(int address, const QByteArray& bytes);
    bool writeRegisterTail(int address);
    bool sendPasswordCommand(quint8 command);
    bool stopRunningMission();
    QByteArray missionRegisterPage() const;

    void decodeRegisters(const QByteArray& pages);
    void decodeLog();

    // The raw memory read from the logger or loaded from a stored image. memoryImage hands it out
    // by reference.
    QByteArray m_image;
    Ds1922Protocol m_protocol;
    const Ds1922Model* m_model = nullptr;
    /// The register pages (0x200-0x23F) as last read from the logger or the image.
    QByteArray m_registerPages;
    // Decoded register values that the current-state getters return directly.
    Ds1922Registers m_registers;
    QString m_commentText;
    // The channel objects that channel() hands out. Their values come from the log decoding.
    Channel m_temperature;
    Channel m_humidity;

    // Settings of the next mission.
    QDateTime m_nextClockSetTime;
    Thresholds m_nextTemperatureThresholds;
    Thresholds m_nextHumidityThresholds;
    // Pending interval, starting at 60 until setNewSampleInterval accepts another value.
    int m_nextInterval = 60;
    int m_nextStartDelay = 0;
    // Reported as is by isCalibrationDamaged.
    bool m_calibrationDamaged = false;
    bool m_nextSecondsSampling = false;
    bool m_nextTemperature16Bit = false;
    bool m_nextHumidity16Bit = false;
    bool m_nextRollover = false;
    // Defaults to mode 1, so a new mission starts as temperature-only with 8-bit samples.
    int m_nextChannelMode = 1;
    // Holds the read and full-access passwords and where each came from (settings, blank, next
    // mission).
    LoggerPasswords m_passwords;
};
