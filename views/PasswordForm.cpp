#include "views/PasswordForm.h"

#include "ui_PasswordForm.h"

#include "core/Settings.h"
#include "onewire/TabletDevice.h"
#include "views/StateCommandRules.h"
#include "widgets/Messages.h"

PasswordForm::PasswordForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::PasswordForm)
{
    m_ui->setupUi(this);
}

PasswordForm::~PasswordForm()
{
    delete m_ui;
}

void PasswordForm::showEvent(QShowEvent* event)
{
    m_ui->ed_password->clear();
    QWidget::showEvent(event);
}

void PasswordForm::hideEvent(QHideEvent* event)
{
    // The typed password stays on screen no longer than needed.
    m_ui->ed_password->clear();
    QWidget::hideEvent(event);
}

void PasswordForm::on_bt_ok_clicked()
{
    const QString password = m_ui->ed_password->text();
    if (const auto blocker = StateCommandRules::passwordBlocker(password)) {
        blocker->show();
        return;
    }
    Settings::instance().setPassword(TabletDevice::passwordBytes(password));
    hide();
}

void PasswordForm::on_bt_cancel_clicked()
{
    hide();
}
