/*
 * Keeps the next mission's two passwords and, for each line password, where it comes from; the
 * access methods resolve that source to eight bytes on every call.
 */
#include "loggers/LoggerPasswords.h"

#include "core/SettingsSource.h"
#include "onewire/TabletDevice.h"

void LoggerPasswords::setNext(const QString& readPassword, const QString& fullPassword)
{
    m_nextReadBytes = TabletDevice::passwordBytes(readPassword);
    m_nextFullBytes = TabletDevice::passwordBytes(fullPassword);
}

bool LoggerPasswords::nextProtects() const
{
    return !TabletDevice::isBlank(m_nextReadBytes) || !TabletDevice::isBlank(m_nextFullBytes);
}

QByteArray LoggerPasswords::readAccess() const
{
    return bytesOf(m_readFrom, m_nextReadBytes);
}

QByteArray LoggerPasswords::fullAccess() const
{
    return bytesOf(m_fullFrom, m_nextFullBytes);
}

void LoggerPasswords::settleAfterStart()
{
    // Only the sources change here; a nonblank password is afterwards fetched from the settings
    // store, not from the stored next-mission bytes.
    m_readFrom = TabletDevice::isBlank(m_nextReadBytes) ? Source::Blank : Source::Settings;
    m_fullFrom = TabletDevice::isBlank(m_nextFullBytes) ? Source::Blank : Source::Settings;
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
    // Unset and Blank both fall through to eight FFh, the bytes sent while no password is in
    // force.
    return QByteArray(8, char(0xFF));
}
