#pragma once

#include "mission/MissionWriter.h"
#include "onewire/TabletDevice.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

/// The choices of a new mission, however they were made (the wizard's pages, the automatic
/// processing preset, kvltool's options): checked step by step in the wizard's page order,
/// handed to the device object through its next-mission setters, and given to the mission
/// writer. The only way from a new mission's choices to a logger.
class MissionPlan
{
public:
    /// The checks, in the order of the wizard's pages.
    enum Step {
        Channels,
        TemperatureLimits,
        HumidityLimits,
        Start,
        Interval,
        Rollover,
        Comment,
        FullPassword,
        ReadPassword,
        StepCount
    };

    /// How one step went: the refusal's text, empty when the step was taken. A refusal the user
    /// may overrule (a delayed start in the past) is `askable`: the wizard asks, the others stop.
    struct Verdict
    {
        QString refusal;
        bool askable = false;
        bool taken() const { return refusal.isEmpty(); }
    };

    /// Alarm limits of one quantity.
    struct Limits
    {
        /// In degrees Celsius or per cent; a missing one keeps the logger's current one.
        std::optional<double> low;
        std::optional<double> high;
        /// The logger's own threshold positions (the wizard's scroll bars); low and high are
        /// not used when set.
        std::optional<TabletDevice::Thresholds> positions;
    };

    /// A missing choice keeps the device's own next-mission value.
    /// The channels of a logger with channel modes; one without them logs temperature only.
    std::optional<TabletDevice::ChannelMode> channelMode;
    std::optional<bool> temperatureHighResolution;
    std::optional<bool> humidityHighResolution;
    Limits temperature;
    Limits humidity;
    int intervalSeconds = 300;
    std::optional<bool> rollover;
    /// What the mission writer does: clock, start, comment, passwords, backup.
    MissionSettings writer;
    /// The second entries of the new mission's passwords when they were typed twice; the
    /// password steps check only these.
    std::optional<QString> fullPasswordAgain;
    std::optional<QString> readPasswordAgain;

    /// One step on `device` at the computer's time `now`: stores the step's choices in the
    /// device's next-mission settings and checks them.
    Verdict check(Step step, TabletDevice& device, const QDateTime& now) const;

    enum Stop { AtFirstRefusal, Never };
    /// Every step in order; the refusal texts, stopping after the first when asked to.
    QStringList apply(TabletDevice& device, const QDateTime& now, Stop stop) const;

    /// After the limit steps: the limits asked for in degrees or per cent that the logger holds
    /// as other values (limits round toward the inside of the band to the logger's step), as
    /// "пределы тревоги округлены внутрь диапазона до шага регистратора: нижний предел
    /// температуры 23.4 → 23.5 °C"; an empty text when it holds them as asked.
    QString adjustedLimitsText(const TabletDevice& device) const;

    /// Puts `device` in seconds sampling and tells whether it counts `interval` seconds that way
    /// (else the interval is counted in minutes).
    static bool countsInSeconds(TabletDevice& device, int interval);

private:
    Verdict checkStart(TabletDevice& device, const QDateTime& now) const;
    QString checkInterval(TabletDevice& device) const;
};
