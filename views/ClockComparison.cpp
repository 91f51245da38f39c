#include "views/ClockComparison.h"

#include "core/Formatting.h"

namespace {
QDateTime wholeSecond(const QDateTime& time)
{
    return time.addMSecs(-time.time().msec());
}
} // namespace

ClockComparison::ClockComparison(const QDateTime& deviceTime, const QDateTime& readTime, bool running)
    : m_deviceTime(deviceTime)
    , m_readTime(readTime)
    , m_running(running)
{ }

ClockComparison::Texts ClockComparison::at(const QDateTime& now) const
{
    // Whole seconds keep both clocks ticking in step on screen; within the second of the read,
    // the computer clock would otherwise seem to run behind the logger's.
    QDateTime computer = wholeSecond(now);
    if (m_readTime.isValid() && computer < m_readTime)
        computer = computer.addMSecs(999);
    QDateTime device = m_deviceTime;
    if (m_running && m_readTime.isValid())
        device = device.addMSecs(m_readTime.msecsTo(computer));
    // The discrepancy is taken between the two times as shown, so the three texts always agree.
    computer = wholeSecond(computer);
    device = wholeSecond(device);
    return {device.toString(kDateTimeWithSecondsFormat), computer.toString(kDateTimeWithSecondsFormat),
            formatDuration(int(device.secsTo(computer)))};
}
