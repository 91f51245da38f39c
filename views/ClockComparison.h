#pragma once

#include <QDateTime>
#include <QString>

/// The logger clock set beside the computer clock, as the clock window shows it each second.
class ClockComparison
{
public:
    /// `deviceTime` is the logger clock as read at `readTime` (invalid for a stored file);
    /// `running` says whether the logger clock has been ticking since.
    ClockComparison(const QDateTime& deviceTime, const QDateTime& readTime, bool running);

    /// The texts for the moment `now` of the computer clock.
    struct Texts
    {
        QString device;
        QString computer;
        QString difference;
    };
    Texts at(const QDateTime& now) const;

private:
    QDateTime m_deviceTime;
    QDateTime m_readTime;
    bool m_running;
};
