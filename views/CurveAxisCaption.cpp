#include "views/CurveAxisCaption.h"

#include "core/Formatting.h"

#include <cmath>

void CurveAxisCaption::setSeries(const QDateTime& start, int intervalSeconds)
{
    m_start = start;
    m_interval = intervalSeconds;
    invalidateCache();
}

QwtText CurveAxisCaption::label(double value) const
{
    // A zoomed-out axis may reach far beyond any date; those labels stay empty.
    constexpr double kFarthest = 1e12;
    if (!(std::abs(value) < kFarthest))
        return QwtText();
    return QwtText(m_start.addSecs(qint64(std::trunc(value)) * m_interval).toString(kDateTimeTwoLineFormat));
}
