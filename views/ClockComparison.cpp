#include "views/ClockComparison.h"

#include "core/Formatting.h"

namespace {
QDateTime wholeSecond(const QDateTime& time)
{
    return time.addMSecs(-time.time().msec());
}
} // namespace

ClockComparison::ClockComparison(const QDateTime& deviceTime, const QDateTime& readTime, bool running)
    : deviceTime_(deviceTime), readTime_(readTime), running_(running)
{
}

ClockComparison::Texts ClockComparison::at(const QDateTime& now) const
{
    // Whole seconds keep both clocks ticking in step on screen; within the second of the read,
    // the computer clock would otherwise seem to run behind the logger's.
    QDateTime computer = wholeSecond(now);
    if (readTime_.isValid() && computer < readTime_)
        computer = computer.addMSecs(999);
    QDateTime device = deviceTime_;
    if (running_ && readTime_.isValid())
        device = device.addMSecs(readTime_.msecsTo(computer));
    // The discrepancy is taken between the two times as shown, so the three texts always agree.
    computer = wholeSecond(computer);
    device = wholeSecond(device);
    return {device.toString(kDateTimeWithSecondsFormat), computer.toString(kDateTimeWithSecondsFormat),
            formatDuration(int(device.secsTo(computer)))};
}
