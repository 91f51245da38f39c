#pragma once

#include "mission/MissionPlan.h"

#include <QDateTime>
#include <QString>

class TabletDevice;

/// The new-mission wizard's pages apart from their widgets: which pages a logger gets, where
/// "Вперёд ->" and "<- Назад" lead, and what a page's values must satisfy, checked through the
/// mission plan the pages fill.
class MissionFlow
{
public:
    enum Page {
        PageClock,
        PageMode,
        PageTemperatureAlarm,
        PageHumidityAlarm,
        PageDelay,
        PageInterval,
        PageRollover,
        PageSummary,
        PageComment,
        PageWritePassword,
        PageReadPassword,
        PageEnd,
        PageCount
    };

    /// What "Вперёд ->" finds on a page: go on, stay with the error `text` shown, or go on only
    /// when the answer to the question `text` is yes.
    struct Check
    {
        enum Outcome { Pass, Fail, Ask };
        Outcome outcome = Pass;
        QString text;
    };

    /// `passwordsOffered`: the program's password access is switched on.
    MissionFlow(TabletDevice& device, bool passwordsOffered)
        : m_device(device)
        , m_passwordsOffered(passwordsOffered)
    { }

    /// Whether the logger offers what `page` sets; `plan` holds the choices made so far.
    bool applies(int page, const MissionPlan& plan) const;
    /// The page "Вперёд ->" leads to from `page` once its check passed.
    int next(int page, const MissionPlan& plan) const;
    /// The page "<- Назад" leads to, without a check.
    int previous(int page, const MissionPlan& plan) const;
    /// The check of `page` at the computer's time `now`; the page's choices go into the
    /// device's next-mission settings.
    Check check(int page, const MissionPlan& plan, const QDateTime& now) const;

private:
    TabletDevice& m_device;
    bool m_passwordsOffered;
};
