#pragma once

#include "loggers/LoggerComment.h"
#include "onewire/TabletDevice.h"

#include <QByteArray>
#include <QDateTime>

struct Ds1922Model;

/// What the register pages of a DS1922/DS1923 (0x200-0x23F) say, decoded.
struct Ds1922Registers
{
    /// The clock's digits, and the instant they stand for.
    QDateTime clockReading;
    QDateTime clock;
    QDateTime missionStamp;
    quint8 clockControl = 0;
    /// Without a humidity sensor its log bits read as clear.
    quint8 missionControl = 0;
    quint8 alarmStatus = 0;
    /// The waiting-for-alarm bit reads as clear unless the mission starts on an alarm.
    quint8 generalStatus = 0;
    quint8 passwordControl = 0;
    int interval = 0;
    int delay = 0;
    int missionSamples = 0;
    int deviceSamples = 0;
    int latestTemperature = 0;
    int latestHumidity = 0;
    TabletDevice::Thresholds temperatureThresholds;
    TabletDevice::Thresholds humidityThresholds;
    /// Times of the oldest and newest samples the log keeps; invalid without samples.
    QDateTime firstLogTime;
    QDateTime lastLogTime;

    bool logsTemperature() const;
    bool logsHumidity() const;
    bool temperature16Bit() const;
    bool humidity16Bit() const;
    bool isRollover() const;
    bool isMissionRunning() const;
    bool isMemoryCleared() const;
    bool isClockStopped() const;
    bool isPasswordEnabled() const;
    /// 0 both channels, 1 temperature only, 2 humidity only.
    int mode() const;
    int logCapacity() const;
};

/// The memory image of a DS1922/DS1923 and how it decodes, without a line: live reads and
/// stored images alike go through here.
namespace Ds1922Image {

constexpr int size = 12288;
constexpr int pageSize = 32;
constexpr int commentAddress = LoggerComment::address;
constexpr int commentSize = 32;
constexpr int registerAddress = 0x0200;
constexpr int registerSize = 64;
constexpr int calibrationAddress = 0x0240;
constexpr int calibrationSize = 32;
constexpr int logAddress = 0x1000;
constexpr int logSize = 8192;

// Registers, as offsets into the register pages.
constexpr int clockOffset = 0x00;
constexpr int rateOffset = 0x06;
constexpr int temperatureThresholdOffset = 0x08;
constexpr int humidityThresholdOffset = 0x0A;
constexpr int latestTemperatureOffset = 0x0C;
constexpr int latestHumidityOffset = 0x0E;
constexpr int temperatureEnableOffset = 0x10;
constexpr int humidityEnableOffset = 0x11;
constexpr int clockControlOffset = 0x12;
constexpr int missionControlOffset = 0x13;
constexpr int alarmStatusOffset = 0x14;
constexpr int generalStatusOffset = 0x15;
constexpr int startDelayOffset = 0x16;
constexpr int missionStampOffset = 0x19;
constexpr int missionCounterOffset = 0x20;
constexpr int deviceCounterOffset = 0x23;
constexpr int configurationOffset = 0x26;
constexpr int passwordControlOffset = 0x27;
constexpr int passwordsEnd = 0x38;

// Register bits.
constexpr quint8 oscillatorBit = 0x01;
constexpr quint8 secondsBit = 0x02;
constexpr quint8 logTemperatureBit = 0x01;
constexpr quint8 logHumidityBit = 0x02;
constexpr quint8 temperature16Bit = 0x04;
constexpr quint8 humidity16Bit = 0x08;
constexpr quint8 rolloverBit = 0x10;
constexpr quint8 startOnAlarmBit = 0x20;
constexpr quint8 bothAlarmsEnabled = 0x03;
constexpr quint8 temperatureLowFlag = 0x01;
constexpr quint8 temperatureHighFlag = 0x02;
constexpr quint8 humidityLowFlag = 0x04;
constexpr quint8 humidityHighFlag = 0x08;
constexpr quint8 missionInProgressBit = 0x02;
constexpr quint8 memoryClearedBit = 0x08;
constexpr quint8 waitingForAlarmBit = 0x10;
constexpr quint8 passwordsEnabled = 0xAA;

/// The model the configuration code of `registerPages` names; null for an unknown code or
/// pages too short to hold it.
const Ds1922Model* modelOf(const QByteArray& registerPages);

/// The registers of the 64 register-page bytes `pages` of a logger of `model` (null while
/// unknown); all zero when `pages` is shorter.
Ds1922Registers decodeRegisters(const QByteArray& pages, const Ds1922Model* model);

/// The samples of both channels from the log of a full `image`, with their thresholds, the
/// factory calibration and the humidity compensation applied, and their statistics. False when
/// the calibration record is damaged and its correction was left out.
bool decodeLog(const QByteArray& image, const Ds1922Model& model, const Ds1922Registers& registers,
               TabletDevice::Channel& temperature, TabletDevice::Channel& humidity);

/// Samples the log holds in `mode` (see Ds1922Registers::mode) with these resolutions.
int capacity(int mode, bool temperature16Bit, bool humidity16Bit);

/// The temperature Range of `model` and the humidity Range, at a resolution.
const TabletDevice::Range& temperatureRange(const Ds1922Model& model, bool sixteenBit);
const TabletDevice::Range& humidityRange(bool sixteenBit);

/// The value of `code` in `range`, held inside the range when the range clamps.
double convert(const TabletDevice::Range& range, int code);

} // namespace Ds1922Image
