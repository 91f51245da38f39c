#pragma once

#include "sim/SimChip.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QJsonObject;

/// Builds a DS1921G/H/Z emulator from its scenario entry ("model" names which; the model's range
/// code replaces the top 12 bits of the serial). Keys besides model and serial, all optional:
///   "clock": the chip clock as an ISO date-time or seconds after the line's start (default: the
///            line's start in local time), "clockStopped": true to leave the oscillator off;
///   "comment": the text at 0080h;
///   "temperature": °C, or {"mean": °C, "swing": °C, "periodHours": h}: a sine the sensor
///            follows (default 21 °C constant);
///   "mission": {"started": time as for "clock", "rate": minutes, "delayMinutes": n,
///            "rollover": bool, "low", "high": °C, "samples": [°C, ...] taken first}: a mission
///            started at that time and logged up to now when the line is built;
///   "memory": address -> hexadecimal bytes written last.
std::unique_ptr<SimChip> makeDs1921Chip(const QByteArray& rom, const QJsonObject& entry, SimClock& clock,
                                        QString* error);
