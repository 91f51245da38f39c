#include "loggers/LoggerPasswords.h"

#include "core/SettingsSource.h"
#include "onewire/TabletDevice.h"

void LoggerPasswords::setNext(const QString& readPassword, const QString& fullPassword)
{
    nextReadBytes = TabletDevice::passwordBytes(readPassword);
    nextFullBytes = TabletDevice::passwordBytes(fullPassword);
}

bool LoggerPasswords::nextProtects() const
{
    return !TabletDevice::isBlank(nextReadBytes) || !TabletDevice::isBlank(nextFullBytes);
}

QByteArray LoggerPasswords::readAccess() const
{
    return bytesOf(readFrom, nextReadBytes);
}

QByteArray LoggerPasswords::fullAccess() const
{
    return bytesOf(fullFrom, nextFullBytes);
}

void LoggerPasswords::settleAfterStart()
{
    readFrom = TabletDevice::isBlank(nextReadBytes) ? Source::Blank : Source::Settings;
    fullFrom = TabletDevice::isBlank(nextFullBytes) ? Source::Blank : Source::Settings;
}

QByteArray LoggerPasswords::bytesOf(Source source, const QByteArray& next)
{
    switch (source) {
    case Source::NextMission:
        return next;
    case Source::Settings:
        return SettingsSource::current().password();
    case Source::Unset:
    case Source::Blank:
        break;
    }
    return QByteArray(8, char(0xFF));
}
