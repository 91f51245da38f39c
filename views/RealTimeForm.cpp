#include "views/RealTimeForm.h"

#include "ui_RealTimeForm.h"

#include "widgets/Messages.h"
#include "onewire/TabletDevice.h"

#include <QCloseEvent>

RealTimeForm::RealTimeForm(QWidget* parent) : QWidget(parent), ui(new Ui::RealTimeForm)
{
    ui->setupUi(this);
}

RealTimeForm::~RealTimeForm()
{
    delete ui;
}

void RealTimeForm::setDevice(TabletDevice* device)
{
    if (!device) {
        stop();
        return;
    }
    const QDateTime deviceTime = device->deviceTime();
    const bool running = !device->canStopClock() || !device->isClockStopped();
    clock_.emplace(deviceTime, device->readTime(), running);
    if (!deviceTime.isValid()) {
        showMessage(QStringLiteral("Ошибка чтения времени"), 3);
        stop();
        return;
    }
    refresh();
    if (timerId_ == 0)
        timerId_ = startTimer(1000, Qt::CoarseTimer);
    show();
}

void RealTimeForm::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_)
        refresh();
}

void RealTimeForm::closeEvent(QCloseEvent* event)
{
    stop();
    event->accept();
}

void RealTimeForm::on_bt_close_clicked()
{
    stop();
}

void RealTimeForm::refresh()
{
    const ClockComparison::Texts texts = clock_->at(QDateTime::currentDateTime());
    ui->ed_currDT_deviceDT->setText(texts.device);
    ui->ed_currDT_pcDT->setText(texts.computer);
    ui->ed_currDT_diffTime->setText(texts.difference);
}

void RealTimeForm::stop()
{
    if (timerId_ != 0) {
        killTimer(timerId_);
        timerId_ = 0;
    }
    hide();
}
