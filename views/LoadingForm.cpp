#include "views/LoadingForm.h"

#include "ui_LoadingForm.h"

#include <QCloseEvent>
#include <QCoreApplication>

LoadingForm::LoadingForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::LoadingForm)
{
    m_ui->setupUi(this);
}

LoadingForm::~LoadingForm()
{
    delete m_ui;
}

DeviceLoader::Result LoadingForm::loadDevice(TabletDevice* device)
{
    return DeviceLoader::load(device, *this);
}

DeviceLoader::Result LoadingForm::loadDevice(TabletDevice& device, const OneWireSession::Operation& operation)
{
    return DeviceLoader::load(device, *this, operation);
}

void LoadingForm::closeEvent(QCloseEvent* event)
{
    m_cancelled = true;
    event->accept();
}

void LoadingForm::on_bt_cancel_clicked()
{
    m_cancelled = true;
}

void LoadingForm::started()
{
    m_cancelled = false;
    m_ui->progressBar->setValue(0);
    show();
    QCoreApplication::processEvents();
}

bool LoadingForm::mayContinue()
{
    // Runs the paint events and the cancel button between two chunks.
    QCoreApplication::processEvents();
    return !m_cancelled;
}

void LoadingForm::progressed(int percent, bool)
{
    m_ui->progressBar->setValue(percent);
}

void LoadingForm::finished()
{
    hide();
}
