/*
 * Holds the fixed table of DS1922/DS1923 models and the two humidity Ranges, each built once on
 * first use. find walks the table for a configuration code and returns a pointer into it, and that
 * pointer stays valid for the rest of the program. Each model's 8- and 16-bit temperature Ranges
 * come from LoggerTemperatureRanges, built from the model's offset, limits and raw minimum.
 */
#include "loggers/Ds1922Model.h"

#include "loggers/LoggerTemperatureRanges.h"

#include <QVector>

#include <cmath>

namespace {

// Used as the correction limit when every sample is corrected. It lies below every range minimum
// in the table, so only the DS1922F, with its limit of 130, leaves cooler samples uncorrected.
constexpr double noLimit = -200.0;

Ds1922Model make(quint8 code, const char* chip, const char* series, const char* family, double offset, double min,
                 double max, bool corrected, double tr1, double limit, bool humidity, int rawMin)
{
    return Ds1922Model{code,
                       QString::fromLatin1(chip),
                       QString::fromLatin1(series),
                       QString::fromLatin1(family),
                       humidity,
                       corrected,
                       tr1,
                       limit,
                       LoggerTemperatureRanges::eightBit(offset, min, max, rawMin),
                       LoggerTemperatureRanges::sixteenBit(offset, min, max, rawMin)};
}

const QVector<Ds1922Model>& models()
{
    static const QVector<Ds1922Model> list = {
        make(0x40, "DS1922L-F5", "KV-2L", "DS1922", -41.0, -40.0, 85.0, true, 60.0, noLimit, false, 2),
        make(0x60, "DS1922T-F5", "KV-2T", "DS1922", -1.0, 0.0, 125.0, true, 90.0, noLimit, false, 2),
        make(0x80, "DS1922E-F5", "KV-2E", "DS1922", 14.0, 15.0, 140.0, false, 0.0, noLimit, false, 2),
        make(0xC0, "DS1922F-F5", "KV-2F", "DS1922", 14.0, 15.0, 140.0, true, 130.0, 130.0, false, 2),
        make(0x20, "DS1923-F5", "KV-2V", "DS1923", -41.0, -20.0, 85.0, true, 60.0, noLimit, true, 42),
    };
    return list;
}

// Humidity codes: sensor volts × 256 / 5.02 (8-bit) or × 65536 / 5.02 (16-bit), and
// %RH = (volts − 0.958) / 0.0307.
constexpr double humidityOffset = 31.205211726384363;

} // namespace

const Ds1922Model* Ds1922Model::find(quint8 configuration)
{
    // Linear search: the first entry with the code wins, and the codes in the table are distinct.
    for (const Ds1922Model& model : models())
        if (model.configuration == configuration)
            return &model;
    return nullptr;
}

const TabletDevice::Range& Ds1922Model::humidity8Bit()
{
    // The factor is 5.02 / 256 / 0.0307 and the inverse's factor is its reciprocal. Code 50 gives
    // 50 × 0.6387 − 31.205 ≈ 0.73 %RH, and code 205 gives about 99.7 %RH.
    static const TabletDevice::Range range(
        [](int c) { return c * 0.6387418566775244 - humidityOffset; },
        [](double h) { return int(std::lround((h + humidityOffset) * 1.565577689243028)); }, 0.0, 100.0, 0.64, true, 50,
        205, 0);
    return range;
}

const TabletDevice::Range& Ds1922Model::humidity16Bit()
{
    // Same formula with 65536 steps: the factor is 5.02 / 65536 / 0.0307, so one code is about
    // 0.0025 %RH.
    static const TabletDevice::Range range(
        [](int c) { return c * 0.0024950853776465796 - humidityOffset; },
        [](double h) { return int(std::lround((h + humidityOffset) * 400.78788844621516)); }, 0.0, 100.0, 0.04, true,
        50, 205, 8);
    return range;
}
