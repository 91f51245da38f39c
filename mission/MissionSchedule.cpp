/*
 * Pure time arithmetic for the wizard: interval totals, log duration, first sample time and
 * delayed-start limits. There is no device access.
 */
#include "mission/MissionSchedule.h"

#include <algorithm>
#include <limits>

namespace MissionSchedule {

int intervalSeconds(int days, int hours, int minutes, int seconds)
{
    // Summed in 64 bits so large day counts cannot overflow. For example, 1 day and 2 hours gives
    // 93600.
    const qint64 total = qint64(days) * 86400 + qint64(hours) * 3600 + qint64(minutes) * 60 + seconds;
    return int(std::min<qint64>(total, std::numeric_limits<int>::max()));
}

Duration logDuration(qint64 intervalSeconds, int capacity)
{
    const qint64 total = intervalSeconds * capacity;
    // For example, 300 s × 2048 samples = 614400 s, which gives 7 days, 2 hours and 40 minutes.
    return {total / 86400, int(total % 86400 / 3600), int(total % 86400 % 3600 / 60)};
}

QDateTime firstSampleTime(const QDateTime& deviceNow, const QDateTime& chosenStart)
{
    const QDateTime soonest = deviceNow.addSecs(60);
    return soonest < chosenStart ? chosenStart : soonest;
}

DelayCheck checkDelayedStart(const QDateTime& start, const QDateTime& deviceNow, int maxStartDelaySeconds)
{
    // Too late is tested first, so a start both past and too far cannot arise.
    if (deviceNow.addSecs(maxStartDelaySeconds) < start)
        return DelayCheck::TooLate;
    if (start < deviceNow)
        return DelayCheck::InThePast;
    return DelayCheck::Accepted;
}

QString tooLateText(const QDateTime& deviceNow, int maxStartDelaySeconds)
{
    return QStringLiteral("Слишком большая задержка. Максимальная отсрочка начала измерений: ")
        + deviceNow.addSecs(maxStartDelaySeconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace MissionSchedule
