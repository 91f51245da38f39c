#pragma once

#include "core/Formatting.h"
#include "onewire/DeviceFailure.h"
#include "onewire/RomCode.h"

#include <QByteArray>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class OneWireSession;

/// The one interface through which views, exports and programming talk to a logger: the live
/// models (one class per chip family) and the snapshot read from a KVL file implement it.
/// Operations whose names begin with `new` hold the settings of the next mission until
/// startMission() writes them; times are in seconds. The base also carries the line operations
/// the models use for all their 1-Wire traffic.
class TabletDevice
{
public:
    using ConvertToValue = std::function<double(int)>;
    using ConvertToRaw = std::function<int(double)>;

    /// The measuring range of one quantity in one resolution with its code/value conversions.
    struct Range
    {
        /// The default range: all zero, no conversions.
        Range() = default;
        /// Logs a ProgError line when either conversion is missing; the range is built anyway.
        Range(ConvertToValue toValue, ConvertToRaw toRaw, double min, double max, double step, bool clamp, int rawMin,
              int rawMax, int thresholdShift);

        ConvertToValue toValue;
        ConvertToRaw toRaw;
        double min = 0.0;
        double max = 0.0;
        double step = 0.0;
        bool clamp = false;
        int rawMin = 0;
        int rawMax = 0;
        /// A threshold code is shifted left by this many bits before toValue.
        int thresholdShift = 0;

        /// The value a threshold code stands for.
        double thresholdValue(int code) const;
        /// The code of a low (`low`) or high alarm limit: the nearest value the logger can hold on
        /// the inside of the band, never one on the side the limit guards. A value outside the
        /// codes gives a code outside them, for the setters to refuse. Needs toRaw.
        int thresholdCode(double value, bool low) const;
    };

    /// What the next mission logs, numbered as the entries of channelModeNames() of a logger
    /// that has channel modes.
    enum class ChannelMode { Both = 0, Temperature = 1, Humidity = 2 };

    /// A pair of raw alarm threshold codes (threshold units of the Range).
    struct Thresholds
    {
        int low = 0;
        int high = 100;
    };

    /// One logged quantity of a mission with its samples and statistics.
    struct Channel
    {
        QString name;
        ChannelKind kind = ChannelKind::Generic;
        /// Samples in physical units, oldest first, logInterval() apart from logStartTime().
        QVector<double> values;
        bool hasThresholds = false;
        double lowThreshold = 0.0;
        double highThreshold = 0.0;
        double minimum = 0.0;
        double maximum = 0.0;
        double average = 0.0;
        int lowViolations = 0;
        int highViolations = 0;
        int longestLowRun = 0;
        int longestHighRun = 0;
        int totalLowRun = 0;
        int totalHighRun = 0;
    };

    /// `session` is null for a device made from a stored memory image.
    TabletDevice(const RomCode& rom, OneWireSession* session);

    // Slots 0 and 1.
    virtual ~TabletDevice();

    virtual bool isDevice() const;
    virtual bool readIdentity();
    virtual void clearData();
    virtual bool readNext(bool* finished, int* percent);
    virtual bool readRegisters();
    virtual void decode();
    virtual bool isMemoryComplete() const;
    virtual QDateTime readTime() const;
    virtual const QByteArray& memoryImage() const = 0;
    virtual bool attachSettingsPasswords();
    virtual QString familyName() const = 0;
    virtual QString modelName() const = 0;
    virtual QDateTime deviceTime() const = 0;
    virtual QDateTime clockSetTime() const = 0;
    virtual bool setClockSetTime(const QDateTime& time) = 0;
    virtual const QStringList& samplingModeNames() const;
    virtual bool newSecondsSampling() const;
    virtual void setNewSecondsSampling(int mode);
    virtual QString missionStateText() const = 0;
    virtual bool isMissionRunning() const = 0;
    virtual bool startMission() = 0;
    virtual bool stopMission() = 0;
    virtual QDateTime missionStartTime() const = 0;
    virtual QDateTime missionEndTime() const = 0;
    virtual bool logsTemperature() const;
    virtual bool newLogsTemperature() const;
    virtual const QStringList& temperatureResolutionNames() const;
    virtual bool newTemperatureHighResolution() const;
    virtual void setNewTemperatureHighResolution(int index);
    virtual const Range& temperatureRange() const;
    virtual const Range& newTemperatureRange() const;
    virtual double currentTemperature() const;
    virtual bool temperatureHighAlarm() const;
    virtual bool temperatureLowAlarm() const;
    virtual Thresholds temperatureThresholds() const;
    virtual Thresholds newTemperatureThresholds() const;
    virtual QString setNewTemperatureThresholds(const Thresholds& thresholds);
    virtual bool logsHumidity() const;
    virtual bool newLogsHumidity() const;
    virtual const QStringList& humidityResolutionNames() const;
    virtual bool newHumidityHighResolution() const;
    virtual void setNewHumidityHighResolution(int index);
    virtual const Range& humidityRange() const;
    virtual const Range& newHumidityRange() const;
    virtual double currentHumidity() const;
    virtual bool humidityHighAlarm() const;
    virtual bool humidityLowAlarm() const;
    virtual Thresholds humidityThresholds() const;
    virtual Thresholds newHumidityThresholds() const;
    virtual QString setNewHumidityThresholds(const Thresholds& thresholds);
    virtual bool isLogValid() const;
    /// The logger's calibration record is damaged, so its correction was left out of the log.
    virtual bool isCalibrationDamaged() const;
    /// What the pages, the report and kvltool say when isCalibrationDamaged().
    static QString calibrationDamagedText();
    virtual const QStringList& channelModeNames() const;
    virtual int newChannelMode() const;
    virtual void setNewChannelMode(int index);
    virtual bool isLogOverflowed() const;
    virtual int logCapacity() const;
    virtual int newLogCapacity() const;
    virtual int missionSampleCount() const;
    virtual int deviceSampleCount() const;
    virtual int sampleInterval() const;
    virtual int maxSampleInterval() const;
    virtual int newSampleInterval() const;
    virtual QString setNewSampleInterval(int seconds);
    virtual int startDelay() const;
    virtual int maxStartDelay() const;
    virtual int newStartDelay() const;
    virtual QString setNewStartDelay(int seconds);
    virtual bool isRollover() const;
    virtual bool newRollover() const;
    virtual bool setNewRollover(bool rollover);
    virtual QDateTime firstSampleTime() const;
    virtual QDateTime lastSampleTime() const;
    virtual QDateTime newMissionStartTime() const;
    virtual QDateTime newMissionEndTime() const;
    virtual bool canStopClock() const;
    virtual bool isClockStopped() const;
    virtual bool setClockStopped(bool stop);
    virtual bool hasStatistics() const;
    virtual QDateTime logStartTime() const;
    virtual int logInterval() const;
    virtual int channelCount() const;
    virtual const Channel* channel(int index) const;
    virtual bool hasHistogram() const;
    virtual QString histogramName() const;
    virtual int histogramKind() const;
    virtual const QVector<double>* histogram() const;
    virtual const QVector<QPair<double, double>>* histogramBins() const;
    virtual bool hasAlarmList() const;
    virtual const QStringList* alarmStamps() const;
    virtual bool isWritable() const;
    virtual int maxCommentLength() const;
    virtual QString comment() const;
    virtual QString writeComment(const QString& text);
    virtual bool supportsPasswords() const;
    virtual bool isPasswordEnabled() const;
    virtual bool usesSettingsPasswords() const;
    virtual void setPasswords(const QString& readPassword, const QString& fullPassword);
    virtual bool canReadVoltage() const;
    virtual double readVoltage(QString* error);
    virtual bool isSnapshot() const;

    // Line operations of the base, used by the models for all their 1-Wire traffic.

    /// Addresses this logger by a verifying search; logs why it failed.
    bool select();
    /// Up to 8 select() attempts, 100 ms apart.
    bool selectRetry();
    /// Addresses this logger again without a search (reset, then match ROM).
    bool reselect();
    /// Sends `byte`; the byte read back goes to `out`.
    bool touchByte(quint8 byte, quint8& out);
    bool writeByte(quint8 byte);
    /// Sends `bytes` in one adapter call (a real adapter pays a round trip per call); the bytes
    /// read back go to `read`.
    bool touchBlock(const QByteArray& bytes, QByteArray& read);
    bool writeBlock(const QByteArray& bytes);
    /// Why the last line call failed, for the debug log ("no presence", "adapter gone").
    QString lineStatusText() const;
    /// Why the last failed command failed; commands that fail set it, so it is meaningful only
    /// right after a false or error answer. The models set what the line cannot tell (CRC,
    /// refused by password); the line operations below set the rest.
    DeviceFailure lastFailure() const { return m_lastFailure; }
    /// Records `cause` as the last failure; false, so that a failing path can return it.
    bool setFailure(DeviceFailure cause)
    {
        m_lastFailure = cause;
        return false;
    }
    /// True when the last line call failed because the adapter went away (unplugged, or silent
    /// and not found again): retrying cannot help.
    bool isAdapterGone() const;
    /// Line level (TMLevelNormal or TMLevelStrongPullup) to take effect after the next byte.
    bool setStrongPullup(int level);
    /// Waits `ms` milliseconds without processing events: line time on the session's line
    /// (virtual on a simulated line with a virtual clock), otherwise a sleep.
    void waitMs(int ms);

    /// True when every byte is 0xFF, also for no bytes.
    static bool isBlank(const QByteArray& bytes);
    /// Eight password bytes: eight 0xFF for an empty text, otherwise its Windows-1251 bytes
    /// padded with 0x00 and cut at 8.
    static QByteArray passwordBytes(const QString& text);
    /// The ROM as 16 upper-case hexadecimal digits, in the order the settings choose
    /// (kvFamily >= 1: word 7 first, as engraved on a logger; 0: word 0 first).
    QString romString() const;
    static quint8 crc8(const QByteArray& bytes);
    static quint16 crc16(const QByteArray& bytes, quint16 seed = 0);

    /// Fills the statistics of `channel` from its values and its two thresholds.
    static void computeStatistics(Channel& channel);

    /// The logger's ROM code, family code in word 0.
    RomCode rom;
    /// The session the logger was found on; null for a device made from a stored image.
    OneWireSession* session = nullptr;

protected:
    /// Records the cause of a failed line call from the adapter's status, or `otherwise` when the
    /// adapter saw nothing wrong (a logger that did not answer a search); false.
    bool lineFailed(DeviceFailure otherwise);
    /// Set by readNext() while a sequential memory read is open.
    bool m_readContinues = false;
    /// The computer's time when the memory read started; answered by readTime().
    QDateTime m_readStartTime;

private:
    DeviceFailure m_lastFailure = DeviceFailure::None;
};
