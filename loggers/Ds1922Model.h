#pragma once

#include "onewire/TabletDevice.h"

#include <QString>

/// One chip model of family 0x41, told apart by the configuration code at 0x226: its names,
/// its temperature Ranges and how the factory calibration applies to its log.
struct Ds1922Model
{
    quint8 configuration;
    QString chipModel;
    QString seriesModel;
    /// "DS1922" or "DS1923", as the family name shows it.
    QString chipFamily;
    bool hasHumidity;
    /// The calibration correction applies to the temperature log.
    bool corrected;
    /// The reference temperature Tr1 of the correction (°C).
    double tr1;
    /// Only samples above this temperature are corrected.
    double correctionLimit;
    TabletDevice::Range temperature8Bit;
    TabletDevice::Range temperature16Bit;

    /// The model with this configuration code, or null for an unknown code.
    static const Ds1922Model* find(quint8 configuration);

    /// The humidity Ranges (DS1923 only).
    static const TabletDevice::Range& humidity8Bit();
    static const TabletDevice::Range& humidity16Bit();
};
