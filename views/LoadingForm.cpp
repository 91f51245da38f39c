#include "views/LoadingForm.h"

#include "ui_LoadingForm.h"

#include <QCloseEvent>
#include <QCoreApplication>

LoadingForm::LoadingForm(QWidget* parent) : QWidget(parent), ui(new Ui::LoadingForm)
{
    ui->setupUi(this);
}

LoadingForm::~LoadingForm()
{
    delete ui;
}

int LoadingForm::loadDevice(TabletDevice* device)
{
    cancelled_ = false;
    return DeviceLoader::load(device, *this);
}

void LoadingForm::closeEvent(QCloseEvent* event)
{
    cancelled_ = true;
    event->accept();
}

void LoadingForm::on_bt_cancel_clicked()
{
    cancelled_ = true;
}

void LoadingForm::started()
{
    ui->progressBar->setValue(0);
    show();
    QCoreApplication::processEvents();
}

bool LoadingForm::mayContinue()
{
    // Runs the paint events and the cancel button between two chunks.
    QCoreApplication::processEvents();
    return !cancelled_;
}

void LoadingForm::progressed(int percent, bool)
{
    ui->progressBar->setValue(percent);
}

void LoadingForm::finished()
{
    hide();
}
