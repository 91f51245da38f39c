/*
 * Decodes the register pages and logs of the DS1922/DS1923. decodeRegisters turns the register
 * bytes into Ds1922Registers, clears the humidity bits on models without humidity, and works out
 * the kept time span from the mission stamp, interval and capacity. decodeLog then reads the
 * temperature and humidity samples from the log ring using those registers, converts them through
 * the model's ranges, applies the factory calibration and the humidity compensation, and computes
 * the channel statistics. capacity() gives how many samples each channel keeps for a mode and
 * sample width, which also fixes where the humidity samples start.
 */
#include "loggers/Ds1922Image.h"

#include "core/LoggerTime.h"
#include "loggers/BcdClock.h"
#include "loggers/Ds1922Calibration.h"
#include "loggers/Ds1922Model.h"
#include "loggers/ImageBytes.h"

#include <algorithm>

using namespace Ds1922Image;

namespace {

// Seconds, minutes, hours, day, month, year − 2000, all BCD.
QDateTime decodeClock(const QByteArray& bytes, int offset)
{
    using namespace BcdClock;
    const auto at = [&](int i) { return quint8(bytes.at(offset + i)); };
    // Any out-of-range digit makes reading() return an invalid QDateTime.
    return reading(2000 + fromBcd(at(5)), fromBcd(at(4) & 0x3F), fromBcd(at(3)), decodeHours(at(2)), fromBcd(at(1)),
                   fromBcd(at(0)));
}

int number(const QByteArray& bytes, int offset, int size)
{
    return int(ImageBytes::little(bytes, offset, size));
}

QVector<double> readSamples(const QByteArray& image, int base, bool sixteenBit, int count, int oldest, int capacity,
                            const TabletDevice::Range& range)
{
    // 16-bit samples are stored most significant byte first.
    QVector<double> values;
    values.reserve(count);
    const int size = sixteenBit ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        // The ring index wraps at capacity; sizing it by the sample width keeps 16-bit samples on
        // even offsets from base.
        const int address = base + ((oldest + i) % capacity) * size;
        // Stops rather than read past the end of the log, so the result can be shorter than count.
        if (address + size > logAddress + logSize)
            break;
        const int code
            = sixteenBit ? (quint8(image.at(address)) << 8) | quint8(image.at(address + 1)) : quint8(image.at(address));
        values.append(convert(range, code));
    }
    return values;
}

} // namespace

bool Ds1922Registers::logsTemperature() const
{
    return missionControl & logTemperatureBit;
}
bool Ds1922Registers::logsHumidity() const
{
    return missionControl & logHumidityBit;
}
bool Ds1922Registers::temperature16Bit() const
{
    return missionControl & Ds1922Image::temperature16Bit;
}
bool Ds1922Registers::humidity16Bit() const
{
    return missionControl & Ds1922Image::humidity16Bit;
}
bool Ds1922Registers::isRollover() const
{
    return missionControl & rolloverBit;
}
bool Ds1922Registers::isMissionRunning() const
{
    return generalStatus & missionInProgressBit;
}
bool Ds1922Registers::isMemoryCleared() const
{
    return generalStatus & memoryClearedBit;
}
bool Ds1922Registers::isClockStopped() const
{
    // A set oscillator bit means the clock runs, so a clear bit means it is stopped.
    return !(clockControl & oscillatorBit);
}
bool Ds1922Registers::isPasswordEnabled() const
{
    // Passwords count as enabled only when the control byte equals passwordsEnabled exactly.
    return passwordControl == passwordsEnabled;
}

int Ds1922Registers::mode() const
{
    // Mode 0 logs both channels and mode 2 only humidity; mode 1 covers temperature only and also
    // the case where neither bit is set.
    if (logsHumidity())
        return logsTemperature() ? 0 : 2;
    return 1;
}

int Ds1922Registers::logCapacity() const
{
    return capacity(mode(), temperature16Bit(), humidity16Bit());
}

namespace Ds1922Image {

const Ds1922Model* modelOf(const QByteArray& registerPages)
{
    // Gives nullptr when the pages do not reach the configuration byte; otherwise
    // Ds1922Model::find decides from that byte.
    return registerPages.size() > configurationOffset ? Ds1922Model::find(quint8(registerPages.at(configurationOffset)))
                                                      : nullptr;
}

Ds1922Registers decodeRegisters(const QByteArray& pages, const Ds1922Model* model)
{
    Ds1922Registers r;
    // Pages that are too short give default registers instead of a failure.
    if (pages.size() < registerSize)
        return r;
    const auto at = [&](int offset) { return quint8(pages.at(offset)); };
    r.clockReading = decodeClock(pages, clockOffset);
    r.clock = LoggerTime::fromClock(r.clockReading);
    r.clockControl = at(clockControlOffset);
    r.missionControl = at(missionControlOffset);
    // Clearing the humidity bits makes mode() and logCapacity() treat the mission as temperature
    // only.
    if (!model || !model->hasHumidity)
        r.missionControl &= ~(logHumidityBit | humidity16Bit);
    const int rate = number(pages, rateOffset, 2);
    // The seconds bit selects whether the rate counts seconds or minutes: a rate of 10 gives
    // either 10 s or 600 s.
    r.interval = (r.clockControl & secondsBit) ? rate : rate * 60;
    r.temperatureThresholds = {at(temperatureThresholdOffset), at(temperatureThresholdOffset + 1)};
    r.humidityThresholds = {at(humidityThresholdOffset), at(humidityThresholdOffset + 1)};
    r.latestTemperature = number(pages, latestTemperatureOffset, 2);
    r.latestHumidity = number(pages, latestHumidityOffset, 2);
    r.alarmStatus = at(alarmStatusOffset);
    r.generalStatus = at(generalStatusOffset);
    // The waiting-for-alarm status is kept only when start-on-alarm is set in the mission control.
    if (!(r.missionControl & startOnAlarmBit))
        r.generalStatus &= ~waitingForAlarmBit;
    r.delay = number(pages, startDelayOffset, 3) * 60;
    r.missionStamp = LoggerTime::fromClock(decodeClock(pages, missionStampOffset));
    r.missionSamples = number(pages, missionCounterOffset, 3);
    r.deviceSamples = number(pages, deviceCounterOffset, 3);
    r.passwordControl = at(passwordControlOffset);

    const int capacity = r.logCapacity();
    // The same span rule as the DS1921. When there are no samples, both log times stay invalid.
    if (r.isRollover() && r.missionSamples > capacity) {
        r.lastLogTime = r.missionStamp.addSecs(qint64(r.missionSamples - 1) * r.interval);
        r.firstLogTime = r.lastLogTime.addSecs(-qint64(capacity - 1) * r.interval);
    } else if (const int kept = std::min(r.missionSamples, capacity); kept > 0) {
        r.firstLogTime = r.missionStamp;
        r.lastLogTime = r.firstLogTime.addSecs(qint64(kept - 1) * r.interval);
    }
    return r;
}

bool decodeLog(const QByteArray& image, const Ds1922Model& model, const Ds1922Registers& registers,
               TabletDevice::Channel& temperature, TabletDevice::Channel& humidity)
{
    temperature.values.clear();
    humidity.values.clear();
    const TabletDevice::Range& temperatureRange = Ds1922Image::temperatureRange(model, registers.temperature16Bit());
    const TabletDevice::Range& humidityRange = Ds1922Image::humidityRange(registers.humidity16Bit());
    temperature.lowThreshold
        = convert(temperatureRange, registers.temperatureThresholds.low << temperatureRange.thresholdShift);
    temperature.highThreshold
        = convert(temperatureRange, registers.temperatureThresholds.high << temperatureRange.thresholdShift);
    if (model.hasHumidity) {
        humidity.lowThreshold
            = convert(humidityRange, registers.humidityThresholds.low << humidityRange.thresholdShift);
        humidity.highThreshold
            = convert(humidityRange, registers.humidityThresholds.high << humidityRange.thresholdShift);
    }

    bool calibrationIntact = true;
    // Thresholds are set even for a cleared or empty log; only the sample reading is skipped.
    if (!registers.isMemoryCleared() && registers.missionSamples > 0) {
        const int capacity = registers.logCapacity();
        const int count = std::min(registers.missionSamples, capacity);
        const int oldest
            = (registers.isRollover() && registers.missionSamples > capacity) ? registers.missionSamples % capacity : 0;
        const bool wideTemperature = registers.temperature16Bit();
        int humidityBase = logAddress;
        if (registers.logsTemperature()) {
            temperature.values
                = readSamples(image, logAddress, wideTemperature, count, oldest, capacity, temperatureRange);
            // The humidity area begins after the whole temperature area, capacity times the
            // temperature sample width, and this happens only when temperature is logged.
            humidityBase += capacity * (wideTemperature ? 2 : 1);
        }
        if (registers.logsHumidity())
            humidity.values
                = readSamples(image, humidityBase, registers.humidity16Bit(), count, oldest, capacity, humidityRange);

        const Ds1922Calibration calibration(model, image.mid(calibrationAddress, calibrationSize));
        // When the record is rejected, the samples keep their converted values and the function
        // returns false.
        calibrationIntact = calibration.correct(temperature.values, humidity.values);
        // Compensation runs even when the calibration was rejected; with no temperature samples it
        // changes nothing.
        Ds1922Calibration::compensateHumidities(humidity.values, temperature.values);
    }
    // Statistics are computed even for empty channels, so they always match the values just
    // decoded.
    TabletDevice::computeStatistics(temperature);
    TabletDevice::computeStatistics(humidity);
    return calibrationIntact;
}

int capacity(int mode, bool temperature16Bit, bool humidity16Bit)
{
    if (mode == 1)
        return temperature16Bit ? 4096 : 8192;
    if (mode == 2)
        return humidity16Bit ? 4096 : 8192;
    // Both channels share the log in whole blocks of 256 samples.
    const int bytesPerSample = (temperature16Bit ? 2 : 1) + (humidity16Bit ? 2 : 1);
    // Both samples of a pair share the bytes, and the quotient is rounded down to whole blocks of
    // 256: a quotient of 2730 becomes 2560.
    return logSize / bytesPerSample / 256 * 256;
}

const TabletDevice::Range& temperatureRange(const Ds1922Model& model, bool sixteenBit)
{
    return sixteenBit ? model.temperature16Bit : model.temperature8Bit;
}

const TabletDevice::Range& humidityRange(bool sixteenBit)
{
    return sixteenBit ? Ds1922Model::humidity16Bit() : Ds1922Model::humidity8Bit();
}

double convert(const TabletDevice::Range& range, int code)
{
    const double value = range.toValue(code);
    // The same conversion as the DS1921's: clamped only when the range asks for it.
    return range.clamp ? std::clamp(value, range.min, range.max) : value;
}

} // namespace Ds1922Image
