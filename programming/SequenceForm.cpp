/*
 * Runs the mission-programming wizard for one logger. setDevice takes the one-wire line for the
 * whole session, fills the pages from the device and starts a one-second timer that keeps the
 * clock and summary times live. Navigation goes through MissionFlow, which checks the plan that
 * plan() gathers from all widgets and picks the next or previous page; preparePage fills a page
 * before showPage displays it. The start button hands the plan to MissionWriter. finish releases
 * the line, stops the timer and hides both windows, and every way out of the wizard goes through
 * it.
 */
#include "programming/SequenceForm.h"

#include "core/DisplayFormat.h"
#include "core/Settings.h"
#include "mission/MissionSchedule.h"
#include "mission/MissionWriter.h"
#include "onewire/FailureText.h"
#include "onewire/TabletDevice.h"
#include "programming/CalendarForm.h"
#include "ui_SequenceForm.h"
#include "widgets/Messages.h"
#include "widgets/MsgForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimerEvent>

#include <algorithm>

namespace {

// The wizard's width unless a page needs more.
constexpr int kWidth = 648;
const QString shortFormat = QStringLiteral("yyyy-MM-dd HH:mm");
// Seconds appear in brackets only on the live clock page; the summary uses shortFormat.
const QString secondsFormat = QStringLiteral("yyyy-MM-dd HH:mm [ss]");

// Uses the new-mission ranges, whereas setDevice first sets the bars from the device's present
// ranges.
const TabletDevice::Range& alarmRange(const TabletDevice& device, bool humidity)
{
    return humidity ? device.newHumidityRange() : device.newTemperatureRange();
}

} // namespace

SequenceForm::SequenceForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::SequenceForm>())
    , m_msgForm(new MsgForm)
    , m_calendarForm(new CalendarForm)
{
    m_ui->setupUi(this);
    // Groups each channel's edits and bars so that temperature and humidity share one code path.
    m_temperatureAlarm = {m_ui->ed_tAlarm_low, m_ui->sb_tAlarm_low, m_ui->ed_tAlarm_high, m_ui->sb_tAlarm_high};
    m_humidityAlarm = {m_ui->ed_hAlarm_low, m_ui->sb_hAlarm_low, m_ui->ed_hAlarm_high, m_ui->sb_hAlarm_high};
    setWindowModality(Qt::ApplicationModal);
    // One width for every page and every shown row, so the buttons never move under the pointer.
    setFixedWidth(std::max(kWidth, minimumSizeHint().width()));
    resize(width(), 221);
    connect(m_calendarForm, &CalendarForm::sg_dateSelected, this, &SequenceForm::sl_calendarAnswer);
}

// The message and calendar forms are created without a parent, so nothing deletes them with this
// widget; they are deleted here.
SequenceForm::~SequenceForm()
{
    delete m_msgForm;
    delete m_calendarForm;
}

void SequenceForm::setDevice(TabletDevice* device)
{
    // Ends any earlier session first, so passing null simply closes the wizard.
    finish();
    if (!device)
        return;
    // The line stays held while the wizard is open: no poll drops the logger and no other
    // command reaches it until the wizard closes.
    m_operation = std::make_unique<OneWireSession::Operation>(device->session);
    // If another operation holds the line, the wizard stays hidden with no device set.
    if (!m_operation->granted()) {
        m_operation.reset();
        showMessage(FailureText::lineBusy(), MessageCritical);
        return;
    }
    m_device = device;
    // The computer's UTC offset in whole hours; integer division turns +5:30 (19800 s) into 5.
    m_ui->ed_currDT_pcTZ->setValue(QDateTime::currentDateTime().offsetFromUtc() / 3600);
    m_ui->cb_currDT_sinc->setChecked(true);
    m_ui->cb_delay_without->setChecked(true);
    // Called directly because setChecked emits toggled only on a change, and the delay fields must
    // be reset either way.
    on_cb_delay_without_toggled(true);
    m_ui->sb_interval_val_dd->setValue(0);
    m_ui->sb_interval_val_hh->setValue(0);
    m_ui->sb_interval_val_mm->setValue(5);
    m_ui->sb_interval_val_ss->setValue(0);
    // Clock sync is offered only when the device time was read.
    m_ui->cb_currDT_sinc->setEnabled(m_device->deviceTime().isValid());

    // The range is set before the values because a scroll bar clamps its value to its range.
    const auto setAlarm = [this](const AlarmBoxes& boxes, const TabletDevice::Range& range,
                                 const TabletDevice::Thresholds& thresholds) {
        for (QScrollBar* bar : {boxes.lowBar, boxes.highBar})
            bar->setRange(range.rawMin, range.rawMax);
        boxes.lowBar->setValue(thresholds.low);
        boxes.highBar->setValue(thresholds.high);
    };
    setAlarm(m_temperatureAlarm, m_device->temperatureRange(), m_device->temperatureThresholds());
    setAlarm(m_humidityAlarm, m_device->humidityRange(), m_device->humidityThresholds());

    m_ui->ed_comment_text->setText(m_device->comment());
    m_ui->cb_passwordW_enable->setChecked(false);
    m_ui->cb_passwordR_enable->setChecked(false);
    on_cb_passwordW_enable_toggled(false);
    on_cb_passwordR_enable_toggled(false);

    m_page = MissionFlow::PageClock;
    preparePage(m_page);
    showPage(m_page);
    // The timer starts only when none is running; finish kills it and zeroes the id, so a later
    // session starts a new one.
    if (!m_timerId)
        m_timerId = startTimer(1000, Qt::CoarseTimer);
    show();
    raise();
}

void SequenceForm::finish()
{
    // m_device is cleared first, so timer ticks and slots that test it do nothing from here on;
    // resetting the operation lets go of the line.
    m_device = nullptr;
    m_operation.reset();
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_calendarForm->hide();
    hide();
}

void SequenceForm::closeEvent(QCloseEvent* event)
{
    // Closing through the window frame ends the session just as the close button does.
    finish();
    QWidget::closeEvent(event);
}

void SequenceForm::timerEvent(QTimerEvent* event)
{
    // Only the wizard's own timer refreshes the page, and only while a device is open.
    if (event->timerId() == m_timerId && m_device)
        refreshPage();
}

QDateTime SequenceForm::deviceNow() const
{
    // The current time as the device will hold it, given the sync choice and the chosen UTC
    // offset.
    return MissionWriter::deviceNow(*m_device, m_ui->cb_currDT_sinc->isChecked(), m_ui->ed_currDT_pcTZ->value(),
                                    QDateTime::currentDateTime());
}

int SequenceForm::intervalSeconds() const
{
    return MissionSchedule::intervalSeconds(m_ui->sb_interval_val_dd->value(), m_ui->sb_interval_val_hh->value(),
                                            m_ui->sb_interval_val_mm->value(), m_ui->sb_interval_val_ss->value());
}

void SequenceForm::showPage(int page)
{
    m_ui->stackedWidget->setCurrentIndex(page);
    // Back is enabled after the first page, next before the last, and start only on the last;
    // refreshing here fills the page without waiting for the next tick.
    m_ui->bt_com_pref->setEnabled(page > 0);
    m_ui->bt_com_next->setEnabled(page < MissionFlow::PageCount - 1);
    m_ui->bt_com_start->setEnabled(page == MissionFlow::PageCount - 1);
    refreshPage();
}

MissionPlan SequenceForm::plan() const
{
    // Reads every choice regardless of which page is shown; fields whose widget is empty or hidden
    // keep MissionPlan's defaults.
    MissionPlan plan;
    if (m_ui->cb_mMode->count() > 0)
        plan.channelMode = TabletDevice::ChannelMode(m_ui->cb_mMode->currentIndex());
    if (!m_ui->cb_tMode->isHidden())
        plan.temperatureHighResolution = m_ui->cb_tMode->currentIndex() == 1;
    if (!m_ui->cb_hMode->isHidden())
        plan.humidityHighResolution = m_ui->cb_hMode->currentIndex() == 1;
    plan.temperature.positions
        = TabletDevice::Thresholds{m_temperatureAlarm.lowBar->value(), m_temperatureAlarm.highBar->value()};
    plan.humidity.positions
        = TabletDevice::Thresholds{m_humidityAlarm.lowBar->value(), m_humidityAlarm.highBar->value()};
    plan.intervalSeconds = intervalSeconds();
    plan.rollover = m_ui->cb_roll_type->currentIndex() > 0;
    plan.writer.syncClock = m_ui->cb_currDT_sinc->isChecked();
    plan.writer.utcOffsetHours = m_ui->ed_currDT_pcTZ->value();
    plan.writer.startImmediately = m_ui->cb_delay_without->isChecked();
    // Seconds of the delayed start time are dropped.
    plan.writer.start = QDateTime(m_ui->dt_delay_data->date(),
                                  QTime(m_ui->dt_delay_time->time().hour(), m_ui->dt_delay_time->time().minute()));
    if (m_device && m_device->isWritable())
        plan.writer.comment = m_ui->ed_comment_text->text();
    // Passwords are taken only when the setting allows them and the full-access box is checked.
    // Unchecking the read box clears its edits, so readPassword is then empty and its confirmation
    // is left unset.
    if (Settings::instance().passwordEnabled() && m_ui->cb_passwordW_enable->isChecked()) {
        plan.writer.fullPassword = m_ui->ed_passwordW_input1->text();
        plan.fullPasswordAgain = m_ui->ed_passwordW_input2->text();
        plan.writer.readPassword = m_ui->ed_passwordR_input1->text();
        if (m_ui->cb_passwordR_enable->isChecked())
            plan.readPasswordAgain = m_ui->ed_passwordR_input2->text();
    }
    plan.writer.backupFolder = MissionWriter::configuredBackupFolder();
    return plan;
}

MissionFlow SequenceForm::flow() const
{
    // A fresh flow is built on each call and needs m_device to be set.
    return MissionFlow(*m_device, Settings::instance().passwordEnabled());
}

void SequenceForm::preparePage(int page)
{
    switch (page) {
    case MissionFlow::PageMode: {
        m_ui->cb_mMode->clear();
        // The mode list is refilled on each entry; showChannels then selects the device's new
        // channel mode.
        m_ui->cb_mMode->addItems(m_device->channelModeNames());
        const bool hasModes = m_ui->cb_mMode->count() > 0;
        showChannels();
        // Without channel modes the row is hidden, and plan() keeps the default mode because the
        // combo is empty.
        m_ui->lb_mMode->setVisible(hasModes);
        m_ui->cb_mMode->setVisible(hasModes);
        break;
    }
    case MissionFlow::PageTemperatureAlarm:
    case MissionFlow::PageHumidityAlarm: {
        const bool humidity = page == MissionFlow::PageHumidityAlarm;
        const TabletDevice::Range& range = alarmRange(*m_device, humidity);
        const AlarmBoxes& boxes = humidity ? m_humidityAlarm : m_temperatureAlarm;
        // The ranges are reset on entry because channel choices made earlier may change them; the
        // edits then show the bar values as clamped to those ranges.
        for (QScrollBar* bar : {boxes.lowBar, boxes.highBar})
            bar->setRange(range.rawMin, range.rawMax);
        showThreshold(boxes.lowEdit, boxes.lowBar->value(), humidity);
        showThreshold(boxes.highEdit, boxes.highBar->value(), humidity);
        break;
    }
    case MissionFlow::PageDelay:
        m_ui->dt_delay_data->setVisible(!m_ui->cb_delay_without->isChecked());
        m_ui->dt_delay_time->setVisible(!m_ui->cb_delay_without->isChecked());
        m_ui->bt_showCalendar->setVisible(!m_ui->cb_delay_without->isChecked());
        break;
    case MissionFlow::PageInterval:
        updateDuration();
        break;
    case MissionFlow::PageRollover:
        m_ui->cb_roll_type->setCurrentIndex(m_device->newRollover() ? 1 : 0);
        // Called by hand because setCurrentIndex emits only when the index changes, and the
        // explanation text must match either way.
        on_cb_roll_type_currentIndexChanged(m_ui->cb_roll_type->currentIndex());
        break;
    default:
        break;
    }
}

void SequenceForm::refreshPage()
{
    if (!m_device)
        return;
    switch (m_page) {
    case MissionFlow::PageClock: {
        QDateTime pcTime = QDateTime::currentDateTime();
        // PC time is cut to whole seconds, so 12:00:05.730 becomes 12:00:05.000, or 12:00:05.999
        // when the device time is earlier than readTime.
        pcTime = pcTime.addMSecs(-pcTime.time().msec());
        if (m_device->deviceTime() < m_device->readTime())
            pcTime = pcTime.addMSecs(999);
        const bool stopped = m_device->canStopClock() && m_device->isClockStopped();
        const QDateTime deviceTime
            = stopped ? m_device->deviceTime() : m_device->deviceTime().addMSecs(m_device->readTime().msecsTo(pcTime));
        m_ui->ed_currDT_deviceDT->setText(deviceTime.toString(secondsFormat));
        m_ui->ed_currDT_pcDT->setText(
            MissionWriter::computerTimeAt(m_ui->ed_currDT_pcTZ->value(), pcTime).toString(secondsFormat));
        break;
    }
    case MissionFlow::PageDelay:
        // While starting at once, the delay fields follow the device clock each second, so
        // unchecking the box starts from the present time.
        if (m_device->isLogValid() && m_ui->cb_delay_without->isChecked()) {
            const QDateTime now = deviceNow();
            m_ui->dt_delay_data->setDate(now.date());
            m_ui->dt_delay_time->setTime(now.time());
        }
        break;
    case MissionFlow::PageSummary: {
        const QDateTime now = deviceNow();
        const QDateTime start = MissionSchedule::firstSampleTime(now, plan().writer.start);
        m_ui->ed_measurement_currDT->setText(now.toString(shortFormat));
        m_ui->ed_measurement_startDT->setText(start.toString(shortFormat));
        // The end time is the start plus the device's new interval × new capacity, multiplied in
        // qint64 so the product cannot overflow int.
        m_ui->ed_measurement_overDT->setText(
            start.addSecs(qint64(m_device->newSampleInterval()) * m_device->newLogCapacity()).toString(shortFormat));
        break;
    }
    default:
        break;
    }
}

void SequenceForm::on_ed_currDT_pcTZ_valueChanged(int)
{
    refreshPage();
}

void SequenceForm::on_bt_com_close_clicked()
{
    finish();
}

void SequenceForm::on_bt_com_pref_clicked()
{
    if (!m_device)
        return;
    m_page = flow().previous(m_page, plan());
    preparePage(m_page);
    showPage(m_page);
}

void SequenceForm::on_bt_com_next_clicked()
{
    if (!m_device)
        return;
    // Fail stops here and shows its text if there is any; Ask goes on only on a yes. The check
    // uses the computer's time, not deviceNow.
    const MissionFlow::Check check = flow().check(m_page, plan(), QDateTime::currentDateTime());
    if (check.outcome == MissionFlow::Check::Fail) {
        if (!check.text.isEmpty())
            showMessage(check.text, MessageCritical);
        return;
    }
    if (check.outcome == MissionFlow::Check::Ask && !askYesNo(check.text))
        return;
    m_page = flow().next(m_page, plan());
    preparePage(m_page);
    showPage(m_page);
}

void SequenceForm::on_bt_com_start_clicked()
{
    if (!m_device)
        return;
    TabletDevice* device = m_device;
    // The pages have handed the plan's choices to the device; the writer does the rest.
    const MissionPlan plan = this->plan();

    MissionFeedback feedback;
    feedback.readProgress = m_readProgress;
    feedback.writing
        = [this] { m_msgForm->showWaitText(QStringLiteral("Идёт запись в регистратор...\nПожалуйста подождите")); };
    // The writer works over the operation held since setDevice; the wait text appears only when
    // the writer calls the writing callback.
    const MissionResult result = MissionWriter(*device, *m_operation, feedback).start(plan.writer);
    m_msgForm->hideWaitText();
    if (result.ok()) {
        showMessage(MissionWriter::successText(result), MessageInformation);
        // Listeners are told to read the device again before the session ends.
        emit sg_updateDataDevice();
        finish();
        return;
    }
    showMessage(result.error, MessageCritical);
    // A backup that could not be saved wrote nothing and kept the data read: the user may cancel
    // or try again. After a failed read the logger is read afresh, as after a failed write.
    if (result.status == MissionResult::BackupFailed)
        return;
    // The line is let go first: the device view reads afresh.
    finish();
    emit sg_unselectDevice();
}

void SequenceForm::showThreshold(QLineEdit* edit, int position, bool humidity)
{
    const TabletDevice::Range& range = alarmRange(*m_device, humidity);
    // Converts a bar position to a shown value. The position is shifted left by thresholdShift to
    // form the raw code, so a shift of 2 turns 25 into 100; without a toValue function the
    // position itself is shown.
    double value = range.toValue ? range.toValue(position << range.thresholdShift) : double(position);
    if (range.clamp)
        value = std::clamp(value, range.min, range.max);
    const DisplayFormat& format = humidity ? humidityFormat() : temperatureFormat();
    edit->setText(QStringLiteral("%1 %2").arg(format.text(value), format.unitText()));
}

void SequenceForm::readThreshold(QLineEdit* edit, QScrollBar* bar, bool humidity)
{
    if (!m_device)
        return;
    bool ok = false;
    const double typed
        = edit->text().section(QLatin1Char(' '), 0, 0).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    const TabletDevice::Range& range = alarmRange(*m_device, humidity);
    // The edit then shows the value the logger will hold: a limit rounds toward the inside of the band.
    const bool low = edit == m_temperatureAlarm.lowEdit || edit == m_humidityAlarm.lowEdit;
    // Temperature typed in the display unit is converted back before coding. When the text does
    // not parse, the bar keeps its value and the edit is rewritten from it, discarding the typing.
    if (ok && range.toRaw)
        bar->setValue(range.thresholdCode(humidity ? typed : temperatureFormat().fromUnit(typed), low));
    showThreshold(edit, bar->value(), humidity);
}

void SequenceForm::on_ed_tAlarm_low_editingFinished()
{
    readThreshold(m_temperatureAlarm.lowEdit, m_temperatureAlarm.lowBar, false);
}

void SequenceForm::on_ed_tAlarm_high_editingFinished()
{
    readThreshold(m_temperatureAlarm.highEdit, m_temperatureAlarm.highBar, false);
}

void SequenceForm::on_sb_tAlarm_low_valueChanged(int value)
{
    // Skipped while no device is open, because showThreshold reads the device's range.
    if (m_device)
        showThreshold(m_temperatureAlarm.lowEdit, value, false);
}

void SequenceForm::on_sb_tAlarm_high_valueChanged(int value)
{
    if (m_device)
        showThreshold(m_temperatureAlarm.highEdit, value, false);
}

void SequenceForm::on_ed_hAlarm_low_editingFinished()
{
    readThreshold(m_humidityAlarm.lowEdit, m_humidityAlarm.lowBar, true);
}

void SequenceForm::on_ed_hAlarm_high_editingFinished()
{
    readThreshold(m_humidityAlarm.highEdit, m_humidityAlarm.highBar, true);
}

void SequenceForm::on_sb_hAlarm_low_valueChanged(int value)
{
    if (m_device)
        showThreshold(m_humidityAlarm.lowEdit, value, true);
}

void SequenceForm::on_sb_hAlarm_high_valueChanged(int value)
{
    if (m_device)
        showThreshold(m_humidityAlarm.highEdit, value, true);
}

void SequenceForm::fillResolution(QComboBox* combo, QLabel* label, bool logs, const QStringList& names, bool high)
{
    // The combo appears only for a channel the mission logs on a device that names resolutions;
    // index 1 stands for high resolution, as plan() reads it.
    const bool shown = logs && !names.isEmpty();
    combo->clear();
    if (shown) {
        combo->addItems(names);
        combo->setCurrentIndex(high ? 1 : 0);
    }
    combo->setVisible(shown);
    label->setVisible(shown);
}

void SequenceForm::applyChannels()
{
    if (!m_device)
        return;
    // Runs the plan's channel check against the device, then shows the device's new mode and
    // resolutions, so the combos display what is in effect after the check.
    plan().check(MissionPlan::Channels, *m_device, QDateTime::currentDateTime());
    showChannels();
}

void SequenceForm::showChannels()
{
    if (m_ui->cb_mMode->count() > 0)
        m_ui->cb_mMode->setCurrentIndex(m_device->newChannelMode());
    fillResolution(m_ui->cb_tMode, m_ui->lb_tMode, m_device->newLogsTemperature(),
                   m_device->temperatureResolutionNames(), m_device->newTemperatureHighResolution());
    fillResolution(m_ui->cb_hMode, m_ui->lb_hMode, m_device->newLogsHumidity(), m_device->humidityResolutionNames(),
                   m_device->newHumidityHighResolution());
}

void SequenceForm::on_cb_mMode_activated(int)
{
    applyChannels();
}

void SequenceForm::on_cb_tMode_activated(int)
{
    applyChannels();
}

void SequenceForm::on_cb_hMode_activated(int)
{
    applyChannels();
}

void SequenceForm::on_cb_delay_without_toggled(bool checked)
{
    // With a device open, either toggle resets the fields to the device's present time. Visibility
    // changes only while the delay page is shown, because preparePage sets it when that page is
    // entered.
    if (m_device) {
        const QDateTime now = deviceNow();
        m_ui->dt_delay_data->setDate(now.date());
        m_ui->dt_delay_time->setTime(now.time());
    }
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_ui->dt_delay_data, m_ui->dt_delay_time, m_ui->bt_showCalendar}) {
        widget->setEnabled(!checked);
        if (m_page == MissionFlow::PageDelay)
            widget->setVisible(!checked);
    }
}

void SequenceForm::updateDuration()
{
    if (!m_device || !m_device->isLogValid())
        return;
    const MissionSchedule::Duration duration
        = MissionSchedule::logDuration(intervalSeconds(), m_device->newLogCapacity());
    // Days are capped at the box's maximum before narrowing to int, so a very long duration cannot
    // wrap.
    m_ui->sb_interval_len_dd->setValue(int(std::min<qint64>(duration.days, m_ui->sb_interval_len_dd->maximum())));
    m_ui->sb_interval_len_hh->setValue(duration.hours);
    m_ui->sb_interval_len_mm->setValue(duration.minutes);
    // When this interval cannot be counted in seconds, the seconds box is zeroed and disabled.
    const bool seconds = MissionPlan::countsInSeconds(*m_device, intervalSeconds());
    if (!seconds)
        m_ui->sb_interval_val_ss->setValue(0);
    m_ui->sb_interval_val_ss->setEnabled(seconds);
}

void SequenceForm::on_cb_roll_type_currentIndexChanged(int index)
{
    // Index 0 stops logging when the buffer is full; any other index wraps around and keeps the
    // latest samples.
    m_ui->ed_roll_info->setPlainText(index == 0
                                         ? QStringLiteral("После переполнения, сохранение измерений прекращается.\n"
                                                          "Буфер содержит измерения с момента запуска регистратора.")
                                         : QStringLiteral("После переполнения, буфер начинает заполняться с начала.\n"
                                                          "Буфер содержит набор последних измерений."));
}

void SequenceForm::on_bt_showCalendar_clicked()
{
    // The calendar opens on the date the delay field shows.
    m_calendarForm->open(m_ui->dt_delay_data->date());
}

void SequenceForm::sl_calendarAnswer(const QDate& date)
{
    m_ui->dt_delay_data->setDate(date);
}

void SequenceForm::on_cb_passwordW_enable_toggled(bool checked)
{
    // Unchecking clears the typed passwords so that plan() cannot pick up old text; the caption
    // and warning show only while the box is checked.
    for (QLineEdit* edit : {m_ui->ed_passwordW_input1, m_ui->ed_passwordW_input2}) {
        edit->setEnabled(checked);
        if (!checked)
            edit->clear();
    }
    m_ui->lb_passwordW_caption->setVisible(checked);
    m_ui->lb_passwordW_warning->setVisible(checked);
}

void SequenceForm::on_cb_passwordR_enable_toggled(bool checked)
{
    // Clearing on uncheck leaves the read password empty in plan().
    for (QLineEdit* edit : {m_ui->ed_passwordR_input1, m_ui->ed_passwordR_input2}) {
        edit->setEnabled(checked);
        if (!checked)
            edit->clear();
    }
}
