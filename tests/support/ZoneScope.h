#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <ctime>

/// Runs with TZ set to a zone and puts the one the test started with back, however it ends.
class ZoneScope
{
public:
    explicit ZoneScope(const QByteArray& zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    const bool m_had;
    const QByteArray m_saved;
};

/// A UTC instant written in ISO 8601 without a zone: "2024-03-30T22:00:00".
inline QDateTime utcTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    time.setTimeSpec(Qt::UTC);
    return time;
}
