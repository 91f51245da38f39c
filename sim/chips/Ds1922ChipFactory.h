#pragma once

#include "sim/SimChip.h"

#include <QJsonObject>

#include <memory>

/// Builds a DS1922L/T/E/F or DS1923 emulator from its scenario entry ("model" names which).
/// Keys besides model and serial, all optional:
///   "clock": the chip clock as an ISO date-time or seconds after the line's start (default: the
///            line's start in local time), "clockStopped": true to leave the oscillator off;
///   "calibration": the calibration words as hexadecimal text ("3DC0 3DE0 8340 8300 ..."),
///            written with their CRC and the copy page (default: a typical factory calibration);
///   "comment": text stored at 0x0080 (Windows-1251, at most 31 bytes, closed by 00h);
///   "passwords": {"read": text, "full": text, "enabled": bool (default true)}: a missing or
///            empty text stands for the blank password (eight FFh), others are their bytes padded
///            with 00h;
///   "temperature", "humidity": a constant, or {"mean": value, "swing": value, "periodHours": h}, a
///            sine the sensor follows (defaults 20 °C and 50 %RH, constant);
///   "mission": {"started": time as for "clock", "rate": n, "seconds": bool, "delayMinutes": n,
///            "channels": "temperature" | "humidity" | "both", "temperatureHighResolution": bool,
///            "humidityHighResolution": bool, "rollover": bool, "startOnAlarm": bool,
///            "low", "high": °C, "humidityLow", "humidityHigh": %RH}: a mission started at that
///            time (alarms enabled on the logged channels), logged up to now when the line is built;
///   "memory": address -> hexadecimal bytes written last.
std::unique_ptr<SimChip> makeDs1922Chip(const QByteArray& rom, const QJsonObject& entry, SimClock& clock,
                                        QString* error);
