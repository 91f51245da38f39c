#include "mission/MissionFlow.h"

#include "onewire/TabletDevice.h"

#include <QDebug>

#include <optional>

namespace {

const QString pageError = QStringLiteral("Programming error: SequenceForm num of stacked widget < _currentPage");

/// The plan's step a page checks; none for the pages that only show.
std::optional<MissionPlan::Step> stepOf(int page)
{
    switch (page) {
    case MissionFlow::PageMode:
        return MissionPlan::Channels;
    case MissionFlow::PageTemperatureAlarm:
        return MissionPlan::TemperatureLimits;
    case MissionFlow::PageHumidityAlarm:
        return MissionPlan::HumidityLimits;
    case MissionFlow::PageDelay:
        return MissionPlan::Start;
    case MissionFlow::PageInterval:
        return MissionPlan::Interval;
    case MissionFlow::PageRollover:
        return MissionPlan::Rollover;
    case MissionFlow::PageComment:
        return MissionPlan::Comment;
    case MissionFlow::PageWritePassword:
        return MissionPlan::FullPassword;
    case MissionFlow::PageReadPassword:
        return MissionPlan::ReadPassword;
    default:
        return std::nullopt;
    }
}

} // namespace

bool MissionFlow::applies(int page, const MissionPlan& plan) const
{
    switch (page) {
    case PageClock:
    case PageEnd:
        return true;
    case PageMode:
        return !m_device.channelModeNames().isEmpty()
            || (m_device.newLogsTemperature() && !m_device.temperatureResolutionNames().isEmpty())
            || (m_device.newLogsHumidity() && !m_device.humidityResolutionNames().isEmpty());
    case PageTemperatureAlarm:
        return m_device.newLogsTemperature();
    case PageHumidityAlarm:
        return m_device.newLogsHumidity();
    case PageDelay:
    case PageInterval:
    case PageRollover:
    case PageSummary:
        return m_device.isLogValid();
    case PageComment:
        return m_device.isWritable();
    case PageWritePassword:
        return m_passwordsOffered && m_device.supportsPasswords();
    case PageReadPassword:
        return plan.fullPasswordAgain.has_value();
    default:
        qDebug().noquote() << pageError;
        return true;
    }
}

int MissionFlow::next(int page, const MissionPlan& plan) const
{
    do {
        ++page;
    } while (page < PageCount - 1 && !applies(page, plan));
    return page;
}

int MissionFlow::previous(int page, const MissionPlan& plan) const
{
    do {
        --page;
    } while (page > 0 && !applies(page, plan));
    return page;
}

MissionFlow::Check MissionFlow::check(int page, const MissionPlan& plan, const QDateTime& now) const
{
    const std::optional<MissionPlan::Step> step = stepOf(page);
    if (page == PageEnd)
        return {Check::Fail, QStringLiteral("Ошибка: достигнута последняя страница")};
    if (page < 0 || page >= PageCount) {
        qDebug().noquote() << pageError;
        return {Check::Fail, QStringLiteral("Ошибка в работе программы № 428. Перезгрузите программу.")};
    }
    if (!step)
        return {};
    const MissionPlan::Verdict verdict = plan.check(*step, m_device, now);
    if (verdict.askable)
        return {Check::Ask, verdict.refusal + QStringLiteral("\nНачать измерения сразу?")};
    if (!verdict.taken())
        return {Check::Fail, verdict.refusal};
    if (page == PageInterval && plan.intervalSeconds < 60)
        return {Check::Ask, MissionWriter::shortIntervalQuestion()};
    return {};
}
