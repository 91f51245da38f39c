#include "autoprog/TabletProgSettingsForm.h"

#include "ui_TabletProgSettingsForm.h"

#include "core/DisplayFormat.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "mission/AutoProcessor.h"
#include "programming/CalendarForm.h"
#include "mission/MissionWriter.h"

#include <QTimerEvent>

namespace {

constexpr int kComputerTimePeriodMs = 5000;

} // namespace

TabletProgSettingsForm::TabletProgSettingsForm(QWidget* parent)
    : QWidget(parent),
      ui(new Ui::TabletProgSettingsForm),
      calendar_(new CalendarForm),
      settings_(Settings::instance().autoProgSettings())
{
    ui->setupUi(this);
    settings_.progMode = AutoProcessor::ProgNone;
    connect(calendar_, &CalendarForm::sg_dateSelected, this, &TabletProgSettingsForm::sl_calendarAnswer);
}

TabletProgSettingsForm::~TabletProgSettingsForm()
{
    delete calendar_;
    delete ui;
}

void TabletProgSettingsForm::open()
{
    tLow_ = settings_.temperatureLow;
    tHigh_ = settings_.temperatureHigh;
    hLow_ = settings_.humidityLow;
    hHigh_ = settings_.humidityHigh;
    ui->cb_progMode->setCurrentIndex(settings_.progMode);
    ui->cb_tMode->setCurrentIndex(settings_.temperatureMode == 2 ? 1 : 0);
    writeThresholds();
    ui->cb_hEnable->setChecked(settings_.humidityMode != 0);
    ui->cb_hMode->setCurrentIndex(settings_.humidityMode == 2 ? 1 : 0);
    ui->ed_mPcTz->setValue(settings_.utcOffsetHours);
    ui->cb_mSyncDt->setChecked(settings_.syncClock);
    ui->cb_mStartDtDisable->setChecked(settings_.startImmediately);
    ui->ed_mStartDt->setDateTime(settings_.startImmediately ? QDateTime::currentDateTime() : settings_.startDateTime);
    ui->cb_mMode->setCurrentIndex(settings_.rollover ? 1 : 0);
    ui->sb_mInterval_hh->setValue(settings_.intervalSeconds / 3600);
    ui->sb_mInterval_mm->setValue(settings_.intervalSeconds % 3600 / 60);
    ui->sb_mInterval_ss->setValue(settings_.intervalSeconds % 60);
    ui->cb_cMode->setCurrentIndex(settings_.commentMode);
    ui->ed_cValue->setText(settings_.commentText);
    refreshComputerTime();
    on_cb_progMode_activated(ui->cb_progMode->currentIndex());
    if (!timerId_)
        timerId_ = startTimer(kComputerTimePeriodMs, Qt::CoarseTimer);
    show();
}

void TabletProgSettingsForm::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId_)
        return;
    if (isVisible()) {
        refreshComputerTime();
    } else {
        killTimer(timerId_);
        timerId_ = 0;
    }
}

void TabletProgSettingsForm::refreshComputerTime()
{
    const QDateTime now = MissionWriter::computerTimeAt(ui->ed_mPcTz->value(), QDateTime::currentDateTime());
    ui->ed_mPcDt->setDateTime(now);
    if (ui->cb_mStartDtDisable->isChecked())
        ui->ed_mStartDt->setDateTime(now);
}

void TabletProgSettingsForm::writeThresholds()
{
    const DisplayFormat& t = temperatureFormat();
    const DisplayFormat& h = humidityFormat();
    ui->ed_tLow->setText(QStringLiteral("%1 %2").arg(t.text(tLow_), t.unitText()));
    ui->ed_tHigh->setText(QStringLiteral("%1 %2").arg(t.text(tHigh_), t.unitText()));
    ui->ed_hLow->setText(QStringLiteral("%1 %2").arg(h.text(hLow_), h.unitText()));
    ui->ed_hHigh->setText(QStringLiteral("%1 %2").arg(h.text(hHigh_), h.unitText()));
}

void TabletProgSettingsForm::readThreshold(QLineEdit* edit, const DisplayFormat& format, double& value)
{
    bool ok = false;
    const double typed = edit->text().trimmed().section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    if (ok)
        value = format.fromUnit(typed);
    edit->setText(QStringLiteral("%1 %2").arg(format.text(value), format.unitText()));
}

void TabletProgSettingsForm::on_ed_tLow_editingFinished() { readThreshold(ui->ed_tLow, temperatureFormat(), tLow_); }
void TabletProgSettingsForm::on_ed_tHigh_editingFinished() { readThreshold(ui->ed_tHigh, temperatureFormat(), tHigh_); }
void TabletProgSettingsForm::on_ed_hLow_editingFinished() { readThreshold(ui->ed_hLow, humidityFormat(), hLow_); }
void TabletProgSettingsForm::on_ed_hHigh_editingFinished() { readThreshold(ui->ed_hHigh, humidityFormat(), hHigh_); }

void TabletProgSettingsForm::on_cb_progMode_activated(int index)
{
    const bool starting = index == AutoProcessor::ProgStart;
    for (QWidget* box : {ui->box_temperature, ui->box_humidity, ui->box_measurement, ui->box_comment}) {
        for (QWidget* child : box->findChildren<QWidget*>())
            child->setEnabled(starting);
    }
    if (!starting)
        return;
    on_cb_hEnable_clicked(ui->cb_hEnable->isChecked());
    on_cb_mStartDtDisable_clicked(ui->cb_mStartDtDisable->isChecked());
    on_cb_cMode_activated(ui->cb_cMode->currentIndex());
    // The computer's time is only shown, never edited.
    ui->ed_mPcDt->setEnabled(false);
}

void TabletProgSettingsForm::on_cb_hEnable_clicked(bool checked)
{
    for (QWidget* widget : {static_cast<QWidget*>(ui->cb_hMode), static_cast<QWidget*>(ui->ed_hLow),
                            static_cast<QWidget*>(ui->ed_hHigh)})
        widget->setEnabled(checked);
}

void TabletProgSettingsForm::on_cb_mStartDtDisable_clicked(bool checked)
{
    ui->ed_mStartDt->setEnabled(!checked);
    ui->bt_mCalendar->setEnabled(!checked);
    if (checked)
        refreshComputerTime();
}

void TabletProgSettingsForm::on_cb_cMode_activated(int index)
{
    ui->ed_cValue->setEnabled(index == AutoProcessor::CommentFixed && ui->cb_cMode->isEnabled());
}

void TabletProgSettingsForm::on_ed_mPcTz_valueChanged(int)
{
    refreshComputerTime();
}

void TabletProgSettingsForm::on_bt_mCalendar_clicked()
{
    calendar_->open(ui->ed_mStartDt->date());
}

void TabletProgSettingsForm::sl_calendarAnswer(const QDate& date)
{
    ui->ed_mStartDt->setDate(date);
}

bool TabletProgSettingsForm::checksPass()
{
    if (tLow_ > tHigh_) {
        showMessage(QStringLiteral("Нижний порог температуры превышет верхний"), MessageCritical);
        return false;
    }
    if (ui->cb_hEnable->isChecked() && hLow_ > hHigh_) {
        showMessage(QStringLiteral("Нижний порог влажности превышет верхний"), MessageCritical);
        return false;
    }
    if (!ui->cb_mStartDtDisable->isChecked()) {
        refreshComputerTime();
        if (ui->ed_mStartDt->dateTime() < ui->ed_mPcDt->dateTime()) {
            if (ui->cb_mSyncDt->isChecked()) {
                showMessage(QStringLiteral("Дата отложенного запуска не может быть меньше текущей даты"), MessageCritical);
                return false;
            }
            if (!askYesNo(QStringLiteral("Дата отложенного запуска меньшене текущей даты.\nПродолжыть?")))
                return false;
        }
    }
    if (ui->cb_cMode->currentIndex() == AutoProcessor::CommentFixed && ui->ed_cValue->text().size() > 31) {
        showMessage(QStringLiteral("Максимальный размер комментария: 31"), MessageCritical);
        return false;
    }
    const int interval = ui->sb_mInterval_hh->value() * 3600 + ui->sb_mInterval_mm->value() * 60
        + ui->sb_mInterval_ss->value();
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
    settings_.progMode = ui->cb_progMode->currentIndex();
    settings_.temperatureMode = ui->cb_tMode->currentIndex() == 1 ? 2 : 1;
    settings_.humidityMode = !ui->cb_hEnable->isChecked() ? 0 : (ui->cb_hMode->currentIndex() == 1 ? 2 : 1);
    settings_.temperatureLow = tLow_;
    settings_.temperatureHigh = tHigh_;
    settings_.humidityLow = hLow_;
    settings_.humidityHigh = hHigh_;
    settings_.intervalSeconds = ui->sb_mInterval_hh->value() * 3600 + ui->sb_mInterval_mm->value() * 60
        + ui->sb_mInterval_ss->value();
    settings_.utcOffsetHours = ui->ed_mPcTz->value();
    settings_.rollover = ui->cb_mMode->currentIndex() == 1;
    settings_.syncClock = ui->cb_mSyncDt->isChecked();
    settings_.startImmediately = ui->cb_mStartDtDisable->isChecked();
    settings_.startDateTime = ui->ed_mStartDt->dateTime();
    settings_.commentMode = ui->cb_cMode->currentIndex();
    settings_.commentText = ui->ed_cValue->text();
    Settings::instance().setAutoProgSettings(settings_);
}

void TabletProgSettingsForm::on_bt_apply_clicked()
{
    if (ui->cb_progMode->currentIndex() == AutoProcessor::ProgStart && !checksPass())
        return;
    store();
    hide();
    emit sg_settingsDone();
}

void TabletProgSettingsForm::on_bt_cancel_clicked()
{
    hide();
}
