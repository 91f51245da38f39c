#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TabletDevice;

/// Next-mission settings given as values rather than chosen page by page (the command line,
/// presets): handed to the device object, which checks them by its model's rules.
struct MissionPreset
{
    /// A missing choice keeps the device's own next-mission value.
    /// Index into channelModeNames(); ignored when the logger has no channel modes.
    std::optional<int> channelMode;
    std::optional<bool> temperatureHighResolution;
    std::optional<bool> humidityHighResolution;
    /// Thresholds in degrees Celsius and per cent; a missing one keeps the logger's current one.
    std::optional<double> temperatureLow;
    std::optional<double> temperatureHigh;
    std::optional<double> humidityLow;
    std::optional<double> humidityHigh;
    int intervalSeconds = 300;
    std::optional<bool> rollover;

    /// Hands the preset to `device`; the first refusal's text, or an empty text when all were taken.
    QString applyTo(TabletDevice& device) const;
    /// After `applyTo`: each limit asked for that the logger holds as another value (limits round
    /// toward the inside of the band to the logger's step), as "нижний предел температуры 23.4 → 23.5 °C".
    QStringList adjustedLimits(const TabletDevice& device) const;
};
