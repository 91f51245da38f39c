#pragma once

#include <QDateTime>
#include <QString>

/// The mission preset that automatic processing writes to each logger.
struct AutoProgSettings
{
    int progMode = 0;
    int temperatureMode = 1;
    double temperatureHigh = 15.0;
    double temperatureLow = 8.0;
    int humidityMode = 0;
    double humidityHigh = 80.0;
    double humidityLow = 20.0;
    int intervalSeconds = 300;
    int utcOffsetHours = 0;
    bool rollover = false;
    bool syncClock = true;
    bool startImmediately = true;
    QDateTime startDateTime;
    int commentMode = 0;
    QString commentText;

    bool operator==(const AutoProgSettings& other) const
    {
        return progMode == other.progMode && temperatureMode == other.temperatureMode
            && temperatureHigh == other.temperatureHigh && temperatureLow == other.temperatureLow
            && humidityMode == other.humidityMode && humidityHigh == other.humidityHigh
            && humidityLow == other.humidityLow && intervalSeconds == other.intervalSeconds
            && utcOffsetHours == other.utcOffsetHours && rollover == other.rollover && syncClock == other.syncClock
            && startImmediately == other.startImmediately && startDateTime == other.startDateTime
            && commentMode == other.commentMode && commentText == other.commentText;
    }
    bool operator!=(const AutoProgSettings& other) const { return !(*this == other); }
};
