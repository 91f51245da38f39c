#pragma once

#include "sim/SimChip.h"

#include <QJsonObject>

#include <memory>

/// Builds a DS1925 emulator from its scenario entry. Keys besides model and serial, all optional:
///   "clock": the chip clock as an ISO date-time or seconds after the line's start (default: the
///            line's start), "clockStopped": true to leave the oscillator off;
///   "voltage": volts the battery measurement reports (default 3.0);
///   "passwords": {"read": text, "full": text, "enabled": bool (default true)}: a missing or
///            empty text stands for the blank password (eight FFh), others are their bytes padded
///            with 00h;
///   "temperature": {"mean": °C, "swing": °C, "periodHours": h}: a sine the sensor follows
///            (default 21 °C constant);
///   "mission": {"started": time as for "clock", "rate": n, "seconds": bool, "delayMinutes": n,
///            "temperatureHighResolution": bool, "startOnAlarm": bool, "low": °C, "high": °C}: a mission
///            started at that time, whose samples up to now are logged when the line is built;
///   "memory": address -> hexadecimal bytes written last.
std::unique_ptr<SimChip> makeDs1925Chip(const QByteArray& rom, const QJsonObject& entry, SimClock& clock,
                                        QString* error);
