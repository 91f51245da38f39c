/*
 * Decodes a DS1921 memory image. It picks the chip model from the ROM's range code, builds that
 * model's temperature Range and histogram bins, and decodes the register page into Ds1921Registers
 * and the log area into a Ds1921Log. decodeRegisters must run first, because decodeLog takes the
 * mission stamp, interval, sample count, rollover flag and thresholds from its result. The sample
 * log is a ring of logSize bytes. The alarm stamp records become start/end periods in mission
 * time, are merged where they touch, and are then interleaved by start time into a flat
 * three-column table.
 */
#include "loggers/Ds1921Image.h"

#include "core/LoggerTime.h"
#include "loggers/BcdClock.h"
#include "loggers/ImageBytes.h"

#include <algorithm>

using namespace BcdClock;

namespace {

const Ds1921Model modelH{0x4F2, "DS1921H-F5", "KV-1H", 0.125, 14.5, 15.0, 46.0, 4, 252};
const Ds1921Model modelZ{0x3B2, "DS1921Z-F5", "KV-1Z", 0.125, -5.5, -5.0, 26.0, 4, 252};
// The G's rangeCode of -1 is never compared in modelOf, which tests only H and Z and returns the G
// for every other code.
const Ds1921Model modelG{-1, "DS1921G-F5", "KV-1G", 0.5, -40.0, -40.0, 85.0, 0, 250};

// Alarm table cells are shown to the minute, so the seconds of a period's start and end are not
// displayed.
const QString dateFormat = QStringLiteral("yyyy-MM-dd HH:mm");

// Half away from zero.
int roundCode(double x)
{
    // Shifting by a half and then truncating rounds away from zero: 2.5 gives 3, -2.5 gives -3,
    // and -2.4 gives -2.
    return int(x >= 0 ? x + 0.5 : x - 0.5);
}

double toCelsius(const TabletDevice::Range& range, int code)
{
    const double value = range.toValue(code);
    // Clamps only when the range's clamp flag is set; otherwise a code outside the range converts
    // to a value beyond min or max.
    return range.clamp ? std::clamp(value, range.min, range.max) : value;
}

struct AlarmPeriod
{
    QDateTime start;
    QDateTime end;
};

// Reads alarmStampCount four-byte records starting at recordsAddress, each a three-byte sample
// count followed by a one-byte duration in samples. A record with zero duration is skipped; every
// other record becomes a period measured from the mission stamp in whole intervals.
QVector<AlarmPeriod> alarmPeriods(const QByteArray& image, int recordsAddress, const Ds1921Registers& registers)
{
    QVector<AlarmPeriod> periods;
    for (int entry = 0; entry < Ds1921Image::alarmStampCount; ++entry) {
        const int address = recordsAddress + 4 * entry;
        const int duration = quint8(image.at(address + 3));
        if (duration == 0)
            continue;
        // The record holds the mission sample counter of its first sample; the first sample of
        // a mission has count 1 and was taken at the mission start.
        const qint64 count = ImageBytes::little(image, address, 3);
        // Clamped at 0, so a count of 0 still starts at the mission stamp. Example: count 5,
        // duration 3 and interval 600 s give start = stamp + 2400 s and end = stamp + 4200 s.
        const qint64 first = std::max<qint64>(count - 1, 0);
        const QDateTime& stamp = registers.missionStamp;
        periods.append(
            {stamp.addSecs(first * registers.interval), stamp.addSecs((first + duration) * registers.interval)});
    }
    // A period that begins less than 2 s after the previous one ends continues it.
    for (int i = 1; i < periods.size();) {
        // The test also catches overlaps, where the gap is negative, and exact joins: a period
        // ending at 10:40 followed by one starting at 10:40 gives 0 and is merged.
        if (periods[i - 1].end.secsTo(periods[i].start) < 2) {
            periods[i - 1].end = periods[i].end;
            periods.remove(i);
        } else {
            ++i;
        }
    }
    return periods;
}

// Returns three header cells, then three cells per period (which threshold, start, end), with low
// and high periods interleaved by start time and the low one first when two starts are equal.
QStringList alarmTable(const QByteArray& image, const Ds1921Registers& registers)
{
    const QVector<AlarmPeriod> lows = alarmPeriods(image, Ds1921Image::lowAlarmStamps, registers);
    const QVector<AlarmPeriod> highs = alarmPeriods(image, Ds1921Image::highAlarmStamps, registers);
    QStringList table{QStringLiteral("Выход за порог"), QStringLiteral("Начало"), QStringLiteral("Конец")};
    int low = 0;
    int high = 0;
    while (low < lows.size() || high < highs.size()) {
        // A low period is taken once the highs are used up, or when one remains that starts no
        // later than the next high; the low < lows.size() test keeps lows from being indexed once
        // only highs are left.
        const bool takeLow = high == highs.size() || (low < lows.size() && lows[low].start <= highs[high].start);
        const AlarmPeriod& period = takeLow ? lows[low++] : highs[high++];
        table << (takeLow ? QStringLiteral("Нижний") : QStringLiteral("Верхний")) << period.start.toString(dateFormat)
              << period.end.toString(dateFormat);
    }
    return table;
}

} // namespace

// Bit 7 is inverted, so a clear bit means the oscillator runs. byte() is the inverse for the seven
// mapped bits, so of(b).byte() equals b with bit 5 cleared.
Ds1921Registers::Control Ds1921Registers::Control::of(quint8 value)
{
    Control control;
    control.oscillatorEnabled = !(value & 0x80);
    control.memoryClearEnable = value & 0x40;
    control.missionDisabled = value & 0x10;
    control.rollover = value & 0x08;
    control.lowAlarmSearch = value & 0x04;
    control.highAlarmSearch = value & 0x02;
    control.timerAlarmSearch = value & 0x01;
    return control;
}

quint8 Ds1921Registers::Control::byte() const
{
    return quint8((oscillatorEnabled ? 0 : 0x80) | (memoryClearEnable ? 0x40 : 0) | (missionDisabled ? 0x10 : 0)
                  | (rollover ? 0x08 : 0) | (lowAlarmSearch ? 0x04 : 0) | (highAlarmSearch ? 0x02 : 0)
                  | (timerAlarmSearch ? 0x01 : 0));
}

// Bit 7 is inverted here as well: converterBusy is true when the bit is clear. byte() drops bit 3,
// so of(b).byte() equals b with that bit cleared.
Ds1921Registers::Status Ds1921Registers::Status::of(quint8 value)
{
    Status status;
    status.converterBusy = !(value & 0x80);
    status.memoryCleared = value & 0x40;
    status.missionInProgress = value & 0x20;
    status.sampleInProgress = value & 0x10;
    status.lowAlarm = value & 0x04;
    status.highAlarm = value & 0x02;
    status.timerAlarm = value & 0x01;
    return status;
}

quint8 Ds1921Registers::Status::byte() const
{
    return quint8((converterBusy ? 0 : 0x80) | (memoryCleared ? 0x40 : 0) | (missionInProgress ? 0x20 : 0)
                  | (sampleInProgress ? 0x10 : 0) | (lowAlarm ? 0x04 : 0) | (highAlarm ? 0x02 : 0)
                  | (timerAlarm ? 0x01 : 0));
}

// The name, kind and threshold flag are set only here, and clear() leaves them in place.
Ds1921Log::Ds1921Log()
{
    temperatures.name = QStringLiteral("Температурные замеры");
    temperatures.kind = ChannelKind::Temperature;
    temperatures.hasThresholds = true;
}

void Ds1921Log::clear()
{
    temperatures.values.clear();
    // Statistics are recomputed on the now empty values, so they describe the emptied channel
    // rather than the previous log.
    TabletDevice::computeStatistics(temperatures);
    histogram.clear();
    // Bins are dropped too, so the next decodeLog rebuilds them from the range it is given.
    bins.clear();
    alarmTable.clear();
}

namespace Ds1921Image {

const Ds1921Model& modelOf(const RomCode& rom)
{
    // The range code is byte 6 times 16 plus the high nibble of byte 5. A ROM that is not 8 bytes
    // long gives -1, which matches neither H nor Z and so falls through to the G.
    const int rangeCode = rom.size() == 8 ? (rom.at(6) & 0xFF) * 16 + (rom.at(5) & 0xFF) / 16 : -1;
    for (const Ds1921Model* model : {&modelH, &modelZ})
        if (model->rangeCode == rangeCode)
            return *model;
    return modelG;
}

TabletDevice::Range rangeOf(const Ds1921Model& model)
{
    const double perCode = model.celsiusPerCode;
    const double atZero = model.celsiusAtZero;
    // Converting a code to Celsius is linear, and the inverse rounds half away from zero. For the
    // G, code 100 gives 100 * 0.5 - 40 = 10 °C, and 10 °C gives back code 100.
    return TabletDevice::Range([perCode, atZero](int code) { return code * perCode + atZero; },
                               [perCode, atZero](double celsius) { return roundCode((celsius - atZero) / perCode); },
                               model.min, model.max, perCode, false, model.rawMin, model.rawMax, 0);
}

QVector<QPair<double, double>> histogramBins(const TabletDevice::Range& range)
{
    QVector<QPair<double, double>> bins;
    // Bin i spans codes 4i to 4i+3, so on the G bin 0 runs from -40 to -38.5 °C.
    for (int i = 0; i < histogramBinCount; ++i)
        bins.append({range.toValue(4 * i), range.toValue(4 * i + 3)});
    return bins;
}

bool decodeRegisters(const QByteArray& image, const TabletDevice::Range& range, Ds1921Registers& r)
{
    // Only the register page has to be present; the log area may be missing.
    if (image.size() < registersEnd)
        return false;
    auto byte = [&image](int address) { return quint8(image.at(address)); };

    // The year register holds two digits, which are read as 20xx, and the month byte has its top
    // two bits masked off before decoding.
    r.clockReading = reading(2000 + fromBcd(byte(0x206)), fromBcd(byte(0x205) & 0x3F), fromBcd(byte(0x204)),
                             decodeHours(byte(0x202)), fromBcd(byte(0x201)), fromBcd(byte(0x200)));
    r.clock = LoggerTime::fromClock(r.clockReading);
    const int stamp = missionStampRegister;
    // The mission stamp has no seconds byte, so its seconds are 0. Its bytes run minutes, hours,
    // day, month, year upward from the stamp address.
    r.missionStamp = LoggerTime::fromClock(reading(2000 + fromBcd(byte(stamp + 4)), fromBcd(byte(stamp + 3) & 0x3F),
                                                   fromBcd(byte(stamp + 2)), decodeHours(byte(stamp + 1)),
                                                   fromBcd(byte(stamp)), 0));
    r.thresholds = {byte(lowThresholdRegister), byte(lowThresholdRegister + 1)};
    // The sample rate and start delay registers count minutes; both are kept here in seconds.
    r.interval = byte(sampleRateRegister) * 60;
    r.control = Ds1921Registers::Control::of(byte(controlRegister));
    r.status = Ds1921Registers::Status::of(byte(statusRegister));

    r.latestTemperature = range.toValue(byte(temperatureRegister));
    if (range.clamp)
        r.latestTemperature = std::clamp(r.latestTemperature, range.min, range.max);
    r.delay = int(ImageBytes::little(image, startDelayRegister, 2)) * 60;
    r.missionSamples = int(ImageBytes::little(image, missionCounterRegister, 3));
    r.deviceSamples = int(ImageBytes::little(image, deviceCounterRegister, 3));
    // A count above logSize means more samples were taken than the log can hold.
    r.overflowed = r.missionSamples > logSize;
    r.comment = LoggerComment::decode(image.mid(commentAddress, commentSize));

    // The checks run in order: a stopped mission first, then any remaining start delay, then a
    // running mission.
    if (!r.status.missionInProgress)
        r.stateText = QStringLiteral("Миссия остановлена");
    else if (r.delay >= 1)
        r.stateText = QStringLiteral("Ожидание задержки запуска измерений");
    else
        r.stateText = QStringLiteral("Идёт выпонение миссии");

    // With rollover the log keeps only the last logSize samples. For 2100 samples at 600 s, last =
    // stamp + 2099 * 600 s and first = last - 2047 * 600 s, which is the 53rd sample.
    if (r.control.rollover && r.overflowed) {
        r.lastTime = r.missionStamp.addSecs(qint64(r.missionSamples - 1) * r.interval);
        r.firstTime = r.lastTime.addSecs(-qint64(logSize - 1) * r.interval);
    } else {
        // Without rollover the times run from the stamp over at most logSize samples; a mission
        // with no samples leaves both times invalid.
        const int kept = std::min(r.missionSamples, logSize);
        r.firstTime = kept > 0 ? r.missionStamp : QDateTime();
        r.lastTime = kept > 0 ? r.firstTime.addSecs(qint64(kept - 1) * r.interval) : QDateTime();
    }
    return true;
}

void decodeLog(const QByteArray& image, const Ds1921Registers& registers, const TabletDevice::Range& range,
               Ds1921Log& log)
{
    // Unlike decodeRegisters, this needs the whole image and leaves the log untouched when the
    // image is short.
    if (image.size() < size)
        return;
    TabletDevice::Channel& channel = log.temperatures;
    channel.values.clear();
    log.histogram.clear();
    log.alarmTable.clear();
    // Bins are built once per log and then reused until clear() drops them.
    if (log.bins.isEmpty())
        log.bins = histogramBins(range);

    // A cleared memory or an empty mission gives a histogram of histogramBinCount zeros and no
    // samples, and skips the threshold update.
    if (registers.status.memoryCleared || registers.missionSamples == 0) {
        log.histogram.fill(0.0, histogramBinCount);
        TabletDevice::computeStatistics(channel);
        return;
    }

    // The thresholds are stored as raw codes and are shifted by the range's thresholdShift before
    // they are converted.
    channel.lowThreshold = toCelsius(range, registers.thresholds.low << range.thresholdShift);
    channel.highThreshold = toCelsius(range, registers.thresholds.high << range.thresholdShift);

    // With rollover the oldest kept sample sits where the next one would go.
    const int count = registers.overflowed ? logSize : registers.missionSamples;
    // Example: 2100 samples with rollover give oldest = 2100 % 2048 = 52, so reading starts at
    // logAddress + 52 and wraps past the end back to logAddress. An overflowed log without
    // rollover reads logSize samples from offset 0.
    const int oldest = registers.control.rollover && registers.overflowed ? registers.missionSamples % logSize : 0;
    channel.values.reserve(count);
    for (int i = 0; i < count; ++i)
        channel.values.append(toCelsius(range, quint8(image.at(logAddress + (oldest + i) % logSize))));
    TabletDevice::computeStatistics(channel);

    for (int bin = 0; bin < histogramBinCount; ++bin)
        log.histogram.append(ImageBytes::little(image, histogramAddress + 2 * bin, 2));

    log.alarmTable = alarmTable(image, registers);
}

} // namespace Ds1921Image
