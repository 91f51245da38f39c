#pragma once

#include "onewire/TabletDevice.h"

#include <QStringList>

/// Temperature ranges of the loggers whose readings count half degrees (8-bit) or 1/512 degree
/// (16-bit, 0.0625 °C steps) up from a model's offset: the DS1922 family, the DS1923 and the DS1925.
/// Thresholds are always 8-bit codes between `rawMin` and 252; `clamp` is off.
namespace LoggerTemperatureRanges {

/// toValue(c) = c × 0.5 + offset, toRaw(t) = round((t − offset) × 2), step 0.5.
TabletDevice::Range eightBit(double offset, double min, double max, int rawMin);
/// toValue(c) = c × 0.001953125 + offset, toRaw(t) = round((t − offset) × 512), step 0.0625,
/// thresholds shifted left by 8 bits.
TabletDevice::Range sixteenBit(double offset, double min, double max, int rawMin);
/// "Обычная точность [0.5°C]", "Повышенная точность [0.0625°C]".
const QStringList& resolutionNames();

} // namespace LoggerTemperatureRanges
