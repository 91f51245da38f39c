#include "widgets/MsgForm.h"

#include "ui_MsgForm.h"

#include <QCoreApplication>

MsgForm::MsgForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::MsgForm)
{
    ui->setupUi(this);
}

MsgForm::~MsgForm()
{
    delete ui;
}

void MsgForm::showWaitText(const QString& text)
{
    ui->tx_msg->setText(text);
    show();
    QCoreApplication::processEvents();
}

void MsgForm::hideWaitText()
{
    hide();
    QCoreApplication::processEvents();
}
