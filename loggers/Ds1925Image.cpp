/*
 * Decodes a DS1925 memory image, whether read live or stored, into registers and temperature
 * samples. decodeRegisters reads the register page and derives the interval, the start delay and
 * the times of the first and last kept sample. decodeLog then turns the log bytes at logStart into
 * values through the Range of the recorded resolution, once requiredSize says the image is long
 * enough.
 */
#include "loggers/Ds1925Image.h"

#include "core/LoggerTime.h"
#include "loggers/ClockReading.h"
#include "loggers/ImageBytes.h"
#include "loggers/LoggerTemperatureRanges.h"

#include <algorithm>

using namespace Ds1925Image;

namespace {

// The 8-bit capacity equals logBytes, at one byte per sample; 16-bit samples take two bytes, which
// halves it.
constexpr int capacity8 = 125440;
constexpr int capacity16 = 62720;
constexpr quint32 noTime = 0xFFFFFFFF;
constexpr quint32 firstCountFrom1970 = 946684801;

constexpr double offset = -41.0;
constexpr double rangeMin = -40.0;
constexpr double rangeMax = 85.0;
constexpr int rawMin = 2;

int number(const QByteArray& image, int address, int size)
{
    return int(ImageBytes::little(image, address, size));
}

} // namespace

// A stamp of 10:00 with a 600 s delay gives 10:10. Without a stamp, only a running mission with a
// delay has a due time; every other case gives an invalid time.
QDateTime Ds1925Registers::missionStartTime() const
{
    // The chip stamps the start command; the first sample follows the start delay, unless the
    // mission waited for an alarm, which is stamped itself.
    if (missionStamp.isValid())
        return startOnAlarm ? missionStamp : missionStamp.addSecs(startDelay);
    return missionRunning && startDelay > 0 ? ClockReading::firstSampleDue(clockReading, startDelay) : QDateTime();
}

int Ds1925Registers::logCapacity() const
{
    return capacity(highResolution);
}

namespace Ds1925Image {

int requiredSize(const QByteArray& image)
{
    // Before the registers are held, nothing tells how long the log is, so the whole memory is
    // asked for.
    if (image.size() < registersEnd)
        return fullImageSize;
    const int width = (quint8(image[missionControlAddress]) & highResolutionBit) ? 2 : 1;
    // For example, 1000 16-bit samples need 0x1000 + 2000 = 6096 bytes. Counts beyond capacity are
    // capped at fullImageSize.
    const qint64 length = logStart + qint64(number(image, missionCountAddress, 3)) * width;
    return int(std::min<qint64>(length, fullImageSize));
}

QDateTime decodeReading(quint32 count)
{
    if (count == noTime)
        return QDateTime();
    return ClockReading::fromCount(count < firstCountFrom1970 ? 2000 : 1970, count);
}

QDateTime decodeTime(quint32 count)
{
    return LoggerTime::fromClock(decodeReading(count));
}

quint32 encodeTime(const QDateTime& time)
{
    const qint64 seconds = time.isValid() ? LoggerTime::clockSeconds(time) : 0;
    // Invalid and negative times give 0. The top is held at noTime − 1, so an encoded time never
    // reads back as none.
    return seconds < 0 ? 0 : quint32(std::min<qint64>(seconds, noTime - 1));
}

Ds1925Registers decodeRegisters(const QByteArray& image)
{
    Ds1925Registers r;
    if (image.size() < registersEnd)
        return r;
    const auto byte = [&](int address) { return quint8(image[address]); };
    r.clockReading = decodeReading(ImageBytes::little(image, clockAddress, 4));
    r.clock = LoggerTime::fromClock(r.clockReading);
    r.missionStamp = decodeTime(ImageBytes::little(image, missionStampAddress, 4));
    r.thresholds = {byte(lowThresholdAddress), byte(lowThresholdAddress + 1)};
    r.latestCode = number(image, latestTemperatureAddress, 2);
    r.oscillator = byte(clockControlAddress) & oscillatorBit;
    r.secondsSampling = byte(clockControlAddress) & secondsBit;
    r.highResolution = byte(missionControlAddress) & highResolutionBit;
    r.startOnAlarm = byte(missionControlAddress) & startOnAlarmBit;
    r.lowFlag = byte(alarmStatusAddress) & lowAlarmBit;
    r.highFlag = byte(alarmStatusAddress) & highAlarmBit;
    r.missionRunning = byte(generalStatusAddress) & missionBit;
    r.memoryCleared = byte(generalStatusAddress) & memoryClearedBit;
    const int rate = number(image, rateAddress, 2);
    // The rate counts seconds when the seconds bit is set and minutes otherwise: a rate of 10
    // gives 10 s or 600 s. The start delay always counts minutes.
    r.interval = r.secondsSampling ? rate : rate * 60;
    r.startDelay = number(image, startDelayAddress, 3) * 60;
    r.missionCount = number(image, missionCountAddress, 3);
    r.deviceCount = number(image, deviceCountAddress, 3);
    r.passwordEnabled = byte(passwordControlAddress) == passwordsOn;

    // The log never wraps: its first sample is the mission's first.
    const int kept = std::min(r.missionCount, r.logCapacity());
    r.firstSample = kept > 0 ? r.missionStartTime() : QDateTime();
    // With 200 kept samples at 600 s, the last is 199 × 600 = 119400 s after the first. The
    // product is taken in 64 bits, and the result stays invalid when the start time is unknown.
    r.lastSample
        = kept > 0 && r.firstSample.isValid() ? r.firstSample.addSecs(qint64(kept - 1) * r.interval) : QDateTime();
    return r;
}

void decodeLog(const QByteArray& image, const Ds1925Registers& registers, TabletDevice::Channel& temperature)
{
    // Cleared first, so an image that fails the checks leaves no samples from an earlier decode.
    temperature.values.clear();
    // An image at least requiredSize long holds every index read below, because count × width
    // never passes missionCount × width.
    if (requiredSize(image) <= image.size() && image.size() >= registersEnd && !registers.memoryCleared
        && registers.missionCount > 0) {
        const TabletDevice::Range& range = Ds1925Image::range(registers.highResolution);
        // Thresholds are stored as one byte each and shifted by the Range's thresholdShift, so
        // they convert like sample codes.
        temperature.lowThreshold = range.toValue(registers.thresholds.low << range.thresholdShift);
        temperature.highThreshold = range.toValue(registers.thresholds.high << range.thresholdShift);
        const int count = std::min(registers.missionCount, registers.logCapacity());
        temperature.values.reserve(count);
        for (int i = 0; i < count; ++i) {
            // 16-bit samples are stored high byte first, unlike the little-endian register fields.
            const int code = registers.highResolution
                ? quint8(image[logStart + 2 * i]) << 8 | quint8(image[logStart + 2 * i + 1])
                : quint8(image[logStart + i]);
            temperature.values.append(range.toValue(code));
        }
    }
    TabletDevice::computeStatistics(temperature);
}

const TabletDevice::Range& range(bool highResolution)
{
    static const TabletDevice::Range range8 = LoggerTemperatureRanges::eightBit(offset, rangeMin, rangeMax, rawMin);
    static const TabletDevice::Range range16 = LoggerTemperatureRanges::sixteenBit(offset, rangeMin, rangeMax, rawMin);
    return highResolution ? range16 : range8;
}

int capacity(bool highResolution)
{
    return highResolution ? capacity16 : capacity8;
}

} // namespace Ds1925Image
