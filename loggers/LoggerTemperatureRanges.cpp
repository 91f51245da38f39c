/*
 * Builds the temperature ranges of the 8-bit and 16-bit logger readings: one helper fixes the raw
 * threshold limit at 252 and turns codes per degree into a pair of conversions between codes and
 * degrees.
 */
#include "loggers/LoggerTemperatureRanges.h"

#include <cmath>

namespace {

constexpr int rawMax = 252;
constexpr double eightBitStep = 0.5;
constexpr double sixteenBitStep = 0.0625;

// With offset −40 and 2 codes per degree, code 100 reads as 10 °C, and 10.25 °C gives
// lround(100.5) = 101.
TabletDevice::Range range(double offset, double min, double max, int rawMin, double codesPerDegree, double step,
                          int thresholdShift)
{
    // Rounding half away from zero, as std::lround does.
    return TabletDevice::Range([=](int code) { return code / codesPerDegree + offset; },
                               [=](double t) { return int(std::lround((t - offset) * codesPerDegree)); }, min, max,
                               step, false, rawMin, rawMax, thresholdShift);
}

} // namespace

namespace LoggerTemperatureRanges {

TabletDevice::Range eightBit(double offset, double min, double max, int rawMin)
{
    return range(offset, min, max, rawMin, 2.0, eightBitStep, 0);
}

TabletDevice::Range sixteenBit(double offset, double min, double max, int rawMin)
{
    // At 512 codes per degree one 0.0625 °C step is 32 codes.
    return range(offset, min, max, rawMin, 512.0, sixteenBitStep, 8);
}

const QStringList& resolutionNames()
{
    // Built once on the first call; arg() renders the steps as 0.5 and 0.0625.
    static const QStringList names = {
        QStringLiteral("Обычная точность [%1°C]").arg(eightBitStep),
        QStringLiteral("Повышенная точность [%1°C]").arg(sixteenBitStep),
    };
    return names;
}

} // namespace LoggerTemperatureRanges
