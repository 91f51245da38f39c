#include "views/StateForm.h"

#include "ui_StateForm.h"

#include "core/Formatting.h"
#include "widgets/Messages.h"
#include "widgets/MsgForm.h"
#include "core/Settings.h"
#include "onewire/TabletDevice.h"
#include "views/DeviceCommandRules.h"
#include "views/StateCommandRules.h"
#include "views/StateForm_SetComment.h"
#include "views/StateView.h"

namespace {

const QString kWritingText = QStringLiteral("Идёт запись в регистратор...\nПожалуйста подождите");
const QString kReadingText = QStringLiteral("Идёт чтение данных регистратора...\nПожалуйста подождите");

// A value too long for its field shows its beginning, where its most important part stands.
void showTextStarts(QWidget* form)
{
    for (QLineEdit* field : form->findChildren<QLineEdit*>())
        field->setCursorPosition(0);
}

void showRow(QWidget* label, QWidget* field, bool visible)
{
    label->setVisible(visible);
    field->setVisible(visible);
}

} // namespace

StateForm::StateForm(QWidget* parent)
    : QWidget(parent), ui(new Ui::StateForm), commentForm_(new StateForm_SetComment), msgForm_(new MsgForm)
{
    ui->setupUi(this);
    calibrationWarning_ = new QLabel(ui->group_measurement);
    calibrationWarning_->setObjectName(QStringLiteral("lb_measurement_calibration"));
    calibrationWarning_->setStyleSheet(stateStyleSheet(StateFault));
    calibrationWarning_->setWordWrap(true);
    ui->vLay_group_measurement->addWidget(calibrationWarning_);
    connect(commentForm_, &StateForm_SetComment::sg_commentComplite, this, &StateForm::sl_commentComplite);
    setDevice(nullptr);
}

StateForm::~StateForm()
{
    delete commentForm_;
    delete msgForm_;
    delete ui;
}

void StateForm::setDevice(TabletDevice* device)
{
    device_ = device;
    const StateView view = StateView::of(device, Settings::instance().passwordEnabled());

    ui->ed_state_link->setText(view.link);
    ui->ed_state_link->setStyleSheet(stateStyleSheet(view.linkState));
    ui->ed_state_caption->setText(view.caption);
    ui->ed_state_dt->setText(view.deviceTime);
    ui->ed_state_rom->setText(view.rom);
    ui->ed_state_comment->setText(view.comment);
    showRow(ui->lb_state_comment, ui->ed_state_comment, view.commentVisible);
    ui->ed_state_password->setText(view.password);
    showRow(ui->lb_state_password, ui->ed_state_password, view.passwordVisible);
    ui->bt_state_showRealTime->setVisible(view.showRealTimeVisible);
    ui->bt_state_getVoltage->setVisible(view.getVoltageVisible);
    ui->bt_state_setComment->setVisible(view.setCommentVisible);
    ui->bt_state_update->setVisible(view.updateVisible);

    ui->ed_mission_state->setText(view.missionState);
    ui->ed_mission_op->setText(view.missionStart);
    ui->ed_mission_ed->setText(view.missionEnd);
    ui->bt_mission_start->setVisible(view.missionButtonsVisible);
    ui->bt_mission_stop->setVisible(view.missionButtonsVisible);

    ui->group_measurement->setVisible(view.measurementVisible);
    ui->ed_measurement_interval->setText(view.interval);
    ui->ed_measurement_logSamples->setText(view.logSamples);
    ui->ed_measurement_rollover->setText(view.rollover);
    ui->ed_measurement_timeLen->setText(view.timeLength);
    ui->ed_measurement_opDT->setText(view.firstSample);
    ui->ed_measurement_edDT->setText(view.lastSample);
    ui->ed_measurement_delay->setText(view.delay);
    ui->ed_measurement_commonSamples->setText(view.commonSamples);
    ui->ed_measurement_missionSamples->setText(view.missionSamples);
    calibrationWarning_->setText(view.calibrationWarning);
    calibrationWarning_->setVisible(!view.calibrationWarning.isEmpty());

    const struct {
        const StateView::Quantity& view;
        QGroupBox* group;
        QLineEdit* range;
        QLineEdit* step;
        QLineEdit* alarm;
        QLineEdit* average;
        QLineEdit* minMax;
        QLineEdit* alarmFlag;
        QLineEdit* continuousTime;
        QLineEdit* commonTime;
    } quantities[] = {
        {view.temperature, ui->group_temperature, ui->ed_temperature_range, ui->ed_temperature_step,
         ui->ed_temperature_alarm, ui->ed_temperature_average, ui->ed_temperature_minMax,
         ui->ed_temperature_alarmFlag, ui->ed_temperature_continuousTime, ui->ed_temperature_commonTime},
        {view.humidity, ui->group_humidity, ui->ed_humidity_range, ui->ed_humidity_step, ui->ed_humidity_alarm,
         ui->ed_humidity_average, ui->ed_humidity_minMax, ui->ed_humidity_alarmFlag,
         ui->ed_humidity_continuousTime, ui->ed_humidity_commonTime},
    };
    for (const auto& q : quantities) {
        q.group->setVisible(q.view.visible);
        q.range->setText(q.view.range);
        q.step->setText(q.view.step);
        q.alarm->setText(q.view.alarm);
        q.average->setText(q.view.average);
        q.minMax->setText(q.view.minMax);
        q.alarmFlag->setText(q.view.alarmFlag);
        q.continuousTime->setText(q.view.continuousTime);
        q.commonTime->setText(q.view.commonTime);
    }

    ui->group_hibernate->setVisible(view.hibernateVisible);
    ui->ed_hibernate_state->setText(view.hibernateState);
    ui->bt_hibernate_off->setVisible(view.hibernateButtonsVisible);
    ui->bt_hibernate_on->setVisible(view.hibernateButtonsVisible);
    ui->bt_hibernate_off->setEnabled(view.clockStartEnabled);
    ui->bt_hibernate_on->setEnabled(view.clockStopEnabled);
    showTextStarts(this);
}

void StateForm::on_bt_state_showRealTime_clicked()
{
    emit sg_showRealTime();
}

void StateForm::on_bt_mission_start_clicked()
{
    emit sg_startSequenceNewMission();
}

void StateForm::on_bt_mission_stop_clicked()
{
    emit sg_stopCurrentDevice();
}

void StateForm::on_bt_state_update_clicked()
{
    emit sg_updateDevice();
}

void StateForm::on_bt_state_getVoltage_clicked()
{
    if (!device_)
        return;
    if (!device_->canReadVoltage()) {
        StateCommandRules::voltageUnsupported().show();
        return;
    }
    msgForm_->showWaitText(kReadingText);
    QString error;
    // The device may have left the line while the wait text was painted.
    const double volts = device_ ? device_->readVoltage(&error) : 0.0;
    msgForm_->hideWaitText();
    if (!device_)
        return;
    StateCommandRules::voltageResult(volts, error).show();
}

void StateForm::on_bt_state_setComment_clicked()
{
    if (!device_)
        return;
    if (!device_->attachSettingsPasswords()) {
        DeviceCommandRules::passwordMessage().show();
        return;
    }
    if (device_->isWritable())
        commentForm_->open(device_->comment(), device_->maxCommentLength());
}

void StateForm::sl_commentComplite(QString comment)
{
    if (!device_ || !device_->isWritable())
        return;
    msgForm_->showWaitText(kWritingText);
    const QString error = device_ ? device_->writeComment(comment) : QString();
    msgForm_->hideWaitText();
    if (!device_)
        return;
    if (error.isEmpty())
        setDevice(device_);
    else
        showMessage(error, 3);
}

void StateForm::on_bt_hibernate_off_clicked()
{
    changeClock(false);
}

void StateForm::on_bt_hibernate_on_clicked()
{
    changeClock(true);
}

void StateForm::changeClock(bool stop)
{
    if (!device_ || !device_->canStopClock())
        return;
    if (!device_->attachSettingsPasswords()) {
        DeviceCommandRules::passwordMessage().show();
        return;
    }
    if (stop && device_->isMissionRunning() && !askYesNo(StateCommandRules::clockStopQuestion()))
        return;
    // The question's event loop may have let the device view drop a logger that left the line.
    if (!device_)
        return;
    msgForm_->showWaitText(kWritingText);
    const bool done = device_ && device_->setClockStopped(stop);
    msgForm_->hideWaitText();
    // The logger changed: its data must be read again before it is shown.
    if (device_)
        device_->clearData();
    emit sg_unselectDevice();
    StateCommandRules::clockResult(stop, done).show();
}
