#include "views/RealTimeForm.h"

#include "ui_RealTimeForm.h"

#include "onewire/TabletDevice.h"
#include "widgets/Messages.h"

#include <QCloseEvent>

RealTimeForm::RealTimeForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::RealTimeForm)
{
    m_ui->setupUi(this);
}

RealTimeForm::~RealTimeForm()
{
    delete m_ui;
}

void RealTimeForm::setDevice(TabletDevice* device)
{
    if (!device) {
        stop();
        return;
    }
    const QDateTime deviceTime = device->deviceTime();
    const bool running = !device->canStopClock() || !device->isClockStopped();
    m_clock.emplace(deviceTime, device->readTime(), running);
    if (!deviceTime.isValid()) {
        showMessage(QStringLiteral("Ошибка чтения времени"), MessageCritical);
        stop();
        return;
    }
    refresh();
    if (m_timerId == 0)
        m_timerId = startTimer(1000, Qt::CoarseTimer);
    show();
}

void RealTimeForm::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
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
    const ClockComparison::Texts texts = m_clock->at(QDateTime::currentDateTime());
    m_ui->ed_currDT_deviceDT->setText(texts.device);
    m_ui->ed_currDT_pcDT->setText(texts.computer);
    m_ui->ed_currDT_diffTime->setText(texts.difference);
}

void RealTimeForm::stop()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    hide();
}
