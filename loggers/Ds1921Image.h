#pragma once

#include "loggers/LoggerComment.h"
#include "onewire/RomCode.h"
#include "onewire/TabletDevice.h"

#include <QByteArray>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

/// One chip model of the DS1921 family: names and temperature encoding.
struct Ds1921Model
{
    int rangeCode;
    const char* chipModel;
    const char* seriesModel;
    double celsiusPerCode;
    double celsiusAtZero;
    double min;
    double max;
    int rawMin;
    int rawMax;
};

/// What the register page of a DS1921 (0x200-0x21F) and its comment say, decoded.
struct Ds1921Registers
{
    /// Control register 0x20E as seven flags (bit 7 first; bit 5 unused).
    struct Control
    {
        bool oscillatorEnabled = false;
        bool memoryClearEnable = false;
        bool missionDisabled = false;
        bool rollover = false;
        bool lowAlarmSearch = false;
        bool highAlarmSearch = false;
        bool timerAlarmSearch = false;

        static Control of(quint8 value);
        quint8 byte() const;
    };

    /// Status register 0x214 as seven flags (bit 7 first; bit 3 unused).
    struct Status
    {
        bool converterBusy = false;
        bool memoryCleared = false;
        bool missionInProgress = false;
        bool sampleInProgress = false;
        bool lowAlarm = false;
        bool highAlarm = false;
        bool timerAlarm = false;

        static Status of(quint8 value);
        quint8 byte() const;
    };

    /// The clock's digits, and the instant they stand for.
    QDateTime clockReading;
    QDateTime clock;
    QDateTime missionStamp;
    Control control;
    Status status;
    TabletDevice::Thresholds thresholds{0, 0};
    double latestTemperature = 0.0;
    int interval = 0;
    int delay = 0;
    int missionSamples = 0;
    int deviceSamples = 0;
    bool overflowed = false;
    /// Times of the oldest and newest samples the log keeps; invalid without samples.
    QDateTime firstTime;
    QDateTime lastTime;
    QString comment;
    QString stateText;
};

/// The log of a DS1921 decoded: the temperature channel, the histogram and the alarm table.
struct Ds1921Log
{
    Ds1921Log();
    /// Drops everything decoded; the channel keeps its name and kind.
    void clear();

    TabletDevice::Channel temperatures;
    QVector<double> histogram;
    QVector<QPair<double, double>> bins;
    QStringList alarmTable;
};

/// The memory image of a DS1921 and how it decodes, without a line: live reads and stored
/// images alike go through here.
namespace Ds1921Image {

constexpr int size = 8192;
constexpr int pageSize = 32;
constexpr int commentAddress = LoggerComment::address;
constexpr int commentSize = 32;
constexpr int registerPage = 0x0200;
constexpr int lowThresholdRegister = 0x020B;
constexpr int sampleRateRegister = 0x020D;
constexpr int controlRegister = 0x020E;
constexpr int temperatureRegister = 0x0211;
constexpr int startDelayRegister = 0x0212;
constexpr int statusRegister = 0x0214;
constexpr int missionStampRegister = 0x0215;
constexpr int missionCounterRegister = 0x021A;
constexpr int deviceCounterRegister = 0x021D;
constexpr int registersEnd = 0x0220;
constexpr int lowAlarmStamps = 0x0220;
constexpr int highAlarmStamps = 0x0250;
constexpr int alarmStampCount = 12;
constexpr int histogramAddress = 0x0800;
constexpr int histogramBinCount = 64;
constexpr int logAddress = 0x1000;
constexpr int logSize = 2048;

/// The model the ROM's range code (byte 6 and the high nibble of byte 5) names; any code but
/// those of the H and Z is a G.
const Ds1921Model& modelOf(const RomCode& rom);
/// The temperature Range of `model`.
TabletDevice::Range rangeOf(const Ds1921Model& model);
/// The 64 histogram bins: each holds four temperature codes, its bounds are those codes' values.
QVector<QPair<double, double>> histogramBins(const TabletDevice::Range& range);

/// Decodes the register page and the comment of `image` into `registers`; false, leaving them
/// as they were, when the image ends before the register page does.
bool decodeRegisters(const QByteArray& image, const TabletDevice::Range& range, Ds1921Registers& registers);
/// Decodes the samples, histogram and alarm table of a full `image` into `log`, with the
/// mission of `registers`; nothing when the image is not full. A cleared memory or a mission
/// without samples leaves an empty channel (its thresholds as they were) and an empty histogram.
void decodeLog(const QByteArray& image, const Ds1921Registers& registers, const TabletDevice::Range& range,
               Ds1921Log& log);

} // namespace Ds1921Image
