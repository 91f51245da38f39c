#include "autoprog/TabletProgSettingsForm.h"

#include "ui_TabletProgSettingsForm.h"

#include "core/DisplayFormat.h"
#include "core/Settings.h"
#include "mission/AutoProcessor.h"
#include "mission/MissionWriter.h"
#include "programming/CalendarForm.h"
#include "widgets/Messages.h"

#include <QTimerEvent>

namespace {

constexpr int kComputerTimePeriodMs = 5000;

} // namespace

TabletProgSettingsForm::TabletProgSettingsForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::TabletProgSettingsForm)
    , m_calendar(new CalendarForm)
    , m_settings(Settings::instance().autoProgSettings())
{
    m_ui->setupUi(this);
    m_settings.progMode = AutoProcessor::ProgNone;
    connect(m_calendar, &CalendarForm::sg_dateSelected, this, &TabletProgSettingsForm::sl_calendarAnswer);
}

TabletProgSettingsForm::~TabletProgSettingsForm()
{
    delete m_calendar;
    delete m_ui;
}

void TabletProgSettingsForm::open()
{
    m_tLow = m_settings.temperatureLow;
    m_tHigh = m_settings.temperatureHigh;
    m_hLow = m_settings.humidityLow;
    m_hHigh = m_settings.humidityHigh;
    m_ui->cb_progMode->setCurrentIndex(m_settings.progMode);
    m_ui->cb_tMode->setCurrentIndex(m_settings.temperatureMode == 2 ? 1 : 0);
    writeThresholds();
    m_ui->cb_hEnable->setChecked(m_settings.humidityMode != 0);
    m_ui->cb_hMode->setCurrentIndex(m_settings.humidityMode == 2 ? 1 : 0);
    m_ui->ed_mPcTz->setValue(m_settings.utcOffsetHours);
    m_ui->cb_mSyncDt->setChecked(m_settings.syncClock);
    m_ui->cb_mStartDtDisable->setChecked(m_settings.startImmediately);
    m_ui->ed_mStartDt->setDateTime(m_settings.startImmediately ? QDateTime::currentDateTime()
                                                               : m_settings.startDateTime);
    m_ui->cb_mMode->setCurrentIndex(m_settings.rollover ? 1 : 0);
    m_ui->sb_mInterval_hh->setValue(m_settings.intervalSeconds / 3600);
    m_ui->sb_mInterval_mm->setValue(m_settings.intervalSeconds % 3600 / 60);
    m_ui->sb_mInterval_ss->setValue(m_settings.intervalSeconds % 60);
    m_ui->cb_cMode->setCurrentIndex(m_settings.commentMode);
    m_ui->ed_cValue->setText(m_settings.commentText);
    refreshComputerTime();
    on_cb_progMode_activated(m_ui->cb_progMode->currentIndex());
    if (!m_timerId)
        m_timerId = startTimer(kComputerTimePeriodMs, Qt::CoarseTimer);
    show();
}

void TabletProgSettingsForm::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return;
    if (isVisible()) {
        refreshComputerTime();
    } else {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void TabletProgSettingsForm::refreshComputerTime()
{
    const QDateTime now = MissionWriter::computerTimeAt(m_ui->ed_mPcTz->value(), QDateTime::currentDateTime());
    m_ui->ed_mPcDt->setDateTime(now);
    if (m_ui->cb_mStartDtDisable->isChecked())
        m_ui->ed_mStartDt->setDateTime(now);
}

void TabletProgSettingsForm::writeThresholds()
{
    const DisplayFormat& t = temperatureFormat();
    const DisplayFormat& h = humidityFormat();
    m_ui->ed_tLow->setText(QStringLiteral("%1 %2").arg(t.text(m_tLow), t.unitText()));
    m_ui->ed_tHigh->setText(QStringLiteral("%1 %2").arg(t.text(m_tHigh), t.unitText()));
    m_ui->ed_hLow->setText(QStringLiteral("%1 %2").arg(h.text(m_hLow), h.unitText()));
    m_ui->ed_hHigh->setText(QStringLiteral("%1 %2").arg(h.text(m_hHigh), h.unitText()));
}

void TabletProgSettingsForm::readThreshold(QLineEdit* edit, const DisplayFormat& format, double& value)
{
    bool ok = false;
    const double typed = edit->text().trimmed().section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    if (ok)
        value = format.fromUnit(typed);
    edit->setText(QStringLiteral("%1 %2").arg(format.text(value), format.unitText()));
}

void TabletProgSettingsForm::on_ed_tLow_editingFinished()
{
    readThreshold(m_ui->ed_tLow, temperatureFormat(), m_tLow);
}
void TabletProgSettingsForm::on_ed_tHigh_editingFinished()
{
    readThreshold(m_ui->ed_tHigh, temperatureFormat(), m_tHigh);
}
void TabletProgSettingsForm::on_ed_hLow_editingFinished()
{
    readThreshold(m_ui->ed_hLow, humidityFormat(), m_hLow);
}
void TabletProgSettingsForm::on_ed_hHigh_editingFinished()
{
    readThreshold(m_ui->ed_hHigh, humidityFormat(), m_hHigh);
}

void TabletProgSettingsForm::on_cb_progMode_activated(int index)
{
    const bool starting = index == AutoProcessor::ProgStart;
    for (QWidget* box : {m_ui->box_temperature, m_ui->box_humidity, m_ui->box_measurement, m_ui->box_comment}) {
        for (QWidget* child : box->findChildren<QWidget*>())
            child->setEnabled(starting);
    }
    if (!starting)
        return;
    on_cb_hEnable_clicked(m_ui->cb_hEnable->isChecked());
    on_cb_mStartDtDisable_clicked(m_ui->cb_mStartDtDisable->isChecked());
    on_cb_cMode_activated(m_ui->cb_cMode->currentIndex());
    // The computer's time is only shown, never edited.
    m_ui->ed_mPcDt->setEnabled(false);
}

void TabletProgSettingsForm::on_cb_hEnable_clicked(bool checked)
{
    for (QWidget* widget : {static_cast<QWidget*>(m_ui->cb_hMode), static_cast<QWidget*>(m_ui->ed_hLow),
                            static_cast<QWidget*>(m_ui->ed_hHigh)})
        widget->setEnabled(checked);
}

void TabletProgSettingsForm::on_cb_mStartDtDisable_clicked(bool checked)
{
    m_ui->ed_mStartDt->setEnabled(!checked);
    m_ui->bt_mCalendar->setEnabled(!checked);
    if (checked)
        refreshComputerTime();
}

void TabletProgSettingsForm::on_cb_cMode_activated(int index)
{
    m_ui->ed_cValue->setEnabled(index == AutoProcessor::CommentFixed && m_ui->cb_cMode->isEnabled());
}

void TabletProgSettingsForm::on_ed_mPcTz_valueChanged(int)
{
    refreshComputerTime();
}

void TabletProgSettingsForm::on_bt_mCalendar_clicked()
{
    m_calendar->open(m_ui->ed_mStartDt->date());
}

void TabletProgSettingsForm::sl_calendarAnswer(const QDate& date)
{
    m_ui->ed_mStartDt->setDate(date);
}

bool TabletProgSettingsForm::checksPass()
{
    if (m_tLow > m_tHigh) {
        showMessage(QStringLiteral("Нижний порог температуры превышет верхний"), MessageCritical);
        return false;
    }
    if (m_ui->cb_hEnable->isChecked() && m_hLow > m_hHigh) {
        showMessage(QStringLiteral("Нижний порог влажности превышет верхний"), MessageCritical);
        return false;
    }
    if (!m_ui->cb_mStartDtDisable->isChecked()) {
        refreshComputerTime();
        if (m_ui->ed_mStartDt->dateTime() < m_ui->ed_mPcDt->dateTime()) {
            if (m_ui->cb_mSyncDt->isChecked()) {
                showMessage(QStringLiteral("Дата отложенного запуска не может быть меньше текущей даты"),
                            MessageCritical);
                return false;
            }
            if (!askYesNo(QStringLiteral("Дата отложенного запуска меньшене текущей даты.\nПродолжыть?")))
                return false;
        }
    }
    if (m_ui->cb_cMode->currentIndex() == AutoProcessor::CommentFixed && m_ui->ed_cValue->text().size() > 31) {
        showMessage(QStringLiteral("Максимальный размер комментария: 31"), MessageCritical);
        return false;
    }
    const int interval
        = m_ui->sb_mInterval_hh->value() * 3600 + m_ui->sb_mInterval_mm->value() * 60 + m_ui->sb_mInterval_ss->value();
    if (interval <= 0) {
        showMessage(QStringLiteral("Интервал измерений не может быть меньше секунды"), MessageCritical);
        return false;
    }
    if (interval < 60 && !askYesNo(MissionWriter::shortIntervalQuestion()))
        return false;
    return true;
}

void TabletProgSettingsForm::store()
{
    m_settings.progMode = m_ui->cb_progMode->currentIndex();
    m_settings.temperatureMode = m_ui->cb_tMode->currentIndex() == 1 ? 2 : 1;
    m_settings.humidityMode = !m_ui->cb_hEnable->isChecked() ? 0 : (m_ui->cb_hMode->currentIndex() == 1 ? 2 : 1);
    m_settings.temperatureLow = m_tLow;
    m_settings.temperatureHigh = m_tHigh;
    m_settings.humidityLow = m_hLow;
    m_settings.humidityHigh = m_hHigh;
    m_settings.intervalSeconds
        = m_ui->sb_mInterval_hh->value() * 3600 + m_ui->sb_mInterval_mm->value() * 60 + m_ui->sb_mInterval_ss->value();
    m_settings.utcOffsetHours = m_ui->ed_mPcTz->value();
    m_settings.rollover = m_ui->cb_mMode->currentIndex() == 1;
    m_settings.syncClock = m_ui->cb_mSyncDt->isChecked();
    m_settings.startImmediately = m_ui->cb_mStartDtDisable->isChecked();
    m_settings.startDateTime = m_ui->ed_mStartDt->dateTime();
    m_settings.commentMode = m_ui->cb_cMode->currentIndex();
    m_settings.commentText = m_ui->ed_cValue->text();
    Settings::instance().setAutoProgSettings(m_settings);
}

void TabletProgSettingsForm::on_bt_apply_clicked()
{
    if (m_ui->cb_progMode->currentIndex() == AutoProcessor::ProgStart && !checksPass())
        return;
    store();
    hide();
    emit sg_settingsDone();
}

void TabletProgSettingsForm::on_bt_cancel_clicked()
{
    hide();
}
