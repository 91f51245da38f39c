#pragma once

#include "onewire/TabletDevice.h"

#include <QByteArray>
#include <QDateTime>

/// What the register page of a DS1925 (0x200-0x23F) says, decoded.
struct Ds1925Registers
{
    /// The clock's reading (see ClockReading), and the instant it stands for.
    QDateTime clockReading;
    QDateTime clock;
    QDateTime missionStamp;
    int interval = 0;
    int startDelay = 0;
    TabletDevice::Thresholds thresholds{0, 0};
    int latestCode = 0;
    bool oscillator = false;
    bool secondsSampling = false;
    bool highResolution = false;
    bool startOnAlarm = false;
    bool lowFlag = false;
    bool highFlag = false;
    bool missionRunning = false;
    bool memoryCleared = false;
    int missionCount = 0;
    int deviceCount = 0;
    bool passwordEnabled = false;
    /// Times of the oldest and newest samples the log keeps; invalid without samples.
    QDateTime firstSample;
    QDateTime lastSample;

    /// When the first sample was (or is) taken: the stamp plus the start delay, the stamp alone
    /// for a mission that waited for an alarm, the time the first sample is due while none was.
    QDateTime missionStartTime() const;
    int logCapacity() const;
};

/// The memory image of a DS1925 and how it decodes, without a line: live reads and stored
/// images alike go through here. The image runs from 0x0000 to the end of the filled log.
namespace Ds1925Image {

constexpr int registerPage = 0x200;
/// The image holds the registers once it reaches this length.
constexpr int registersEnd = 0x240;
constexpr int logStart = 0x1000;
constexpr int logBytes = 125440;
constexpr int fullImageSize = logStart + logBytes;
constexpr int commentSize = 32;

// Register page addresses.
constexpr int clockAddress = 0x200;
constexpr int rateAddress = 0x206;
constexpr int lowThresholdAddress = 0x208;
constexpr int latestTemperatureAddress = 0x20C;
constexpr int alarmEnableAddress = 0x210;
constexpr int clockControlAddress = 0x212;
constexpr int missionControlAddress = 0x213;
constexpr int alarmStatusAddress = 0x214;
constexpr int generalStatusAddress = 0x215;
constexpr int startDelayAddress = 0x216;
constexpr int missionStampAddress = 0x219;
constexpr int missionCountAddress = 0x220;
constexpr int deviceCountAddress = 0x223;
constexpr int passwordControlAddress = 0x227;

// Register bits the program relies on.
constexpr quint8 lowAlarmBit = 0x01;
constexpr quint8 highAlarmBit = 0x02;
constexpr quint8 oscillatorBit = 0x01;
constexpr quint8 secondsBit = 0x02;
constexpr quint8 logTemperatureBit = 0x01;
constexpr quint8 highResolutionBit = 0x04;
constexpr quint8 startOnAlarmBit = 0x20;
constexpr quint8 missionBit = 0x02;
constexpr quint8 memoryClearedBit = 0x08;
constexpr quint8 passwordsOn = 0xAA;

/// The image length a full read needs: all of memory while the registers are not yet held,
/// afterwards up to the last logged sample.
int requiredSize(const QByteArray& image);
/// What a clock count shows (see ClockReading): 0xFFFFFFFF is none; counts below 946684801
/// are seconds from 2000-01-01 00:00, larger ones seconds from 1970-01-01 00:00.
QDateTime decodeReading(quint32 count);
/// The instant a clock count stands for (LoggerTime::fromClock of its reading).
QDateTime decodeTime(quint32 count);
/// What a clock set to local time at `time` counts: seconds from 1970-01-01 00:00 of the
/// local digits; 0 for an earlier time.
quint32 encodeTime(const QDateTime& time);

/// The registers of an image that holds them (at least registersEnd bytes); all zero otherwise.
Ds1925Registers decodeRegisters(const QByteArray& image);
/// The samples of a full image's log with their thresholds and statistics; none while the
/// memory is cleared or the mission took no sample.
void decodeLog(const QByteArray& image, const Ds1925Registers& registers, TabletDevice::Channel& temperature);

/// The temperature Range at a resolution, and the samples the log holds at it.
const TabletDevice::Range& range(bool highResolution);
int capacity(bool highResolution);

} // namespace Ds1925Image
