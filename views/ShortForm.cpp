#include "views/ShortForm.h"

#include "ui_ShortForm.h"

#include "core/Formatting.h"
#include "views/ShortView.h"

ShortForm::ShortForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::ShortForm)
{
    m_ui->setupUi(this);
    setDevice(nullptr);
}

ShortForm::~ShortForm()
{
    delete m_ui;
}

void ShortForm::setDevice(TabletDevice* device)
{
    const ShortView view = ShortView::of(device);
    m_ui->ed_state->setText(view.state);
    m_ui->ed_state->setStyleSheet(stateStyleSheet(view.stateStyle));
    m_ui->ed_dtDevice->setText(view.deviceTime);
    m_ui->ed_comment->setText(view.comment);
    m_ui->lb_comment->setVisible(view.commentVisible);
    m_ui->ed_comment->setVisible(view.commentVisible);
    for (QWidget* button : {m_ui->bt_realTime, m_ui->bt_start, m_ui->bt_stop, m_ui->bt_update})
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
