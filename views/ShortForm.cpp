#include "views/ShortForm.h"

#include "ui_ShortForm.h"

#include "core/Formatting.h"
#include "views/ShortView.h"

ShortForm::ShortForm(QWidget* parent) : QWidget(parent), ui(new Ui::ShortForm)
{
    ui->setupUi(this);
    setDevice(nullptr);
}

ShortForm::~ShortForm()
{
    delete ui;
}

void ShortForm::setDevice(TabletDevice* device)
{
    const ShortView view = ShortView::of(device);
    ui->ed_state->setText(view.state);
    ui->ed_state->setStyleSheet(stateStyleSheet(view.stateStyle));
    ui->ed_dtDevice->setText(view.deviceTime);
    ui->ed_comment->setText(view.comment);
    ui->lb_comment->setVisible(view.commentVisible);
    ui->ed_comment->setVisible(view.commentVisible);
    for (QWidget* button : {ui->bt_realTime, ui->bt_start, ui->bt_stop, ui->bt_update})
        button->setVisible(view.buttonsVisible);
}

void ShortForm::on_bt_showState_clicked()
{
    emit sg_showStateForm(false);
}

void ShortForm::on_bt_realTime_clicked()
{
    emit sg_showRealTime();
}

void ShortForm::on_bt_start_clicked()
{
    emit sg_startSequenceNewMission();
}

void ShortForm::on_bt_stop_clicked()
{
    emit sg_stopCurrentDevice();
}

void ShortForm::on_bt_update_clicked()
{
    emit sg_updateDevice();
}
