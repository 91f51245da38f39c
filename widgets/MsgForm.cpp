#include "widgets/MsgForm.h"

#include "ui_MsgForm.h"

#include <QCoreApplication>

MsgForm::MsgForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::MsgForm)
{
    m_ui->setupUi(this);
}

MsgForm::~MsgForm()
{
    delete m_ui;
}

void MsgForm::showWaitText(const QString& text)
{
    m_ui->tx_msg->setText(text);
    show();
    QCoreApplication::processEvents();
}

void MsgForm::hideWaitText()
{
    hide();
    QCoreApplication::processEvents();
}
