#pragma once

#include <QWidget>

namespace Ui {
class PasswordForm;
}

/// The modal window in which the user types the password used for the connected loggers.
class PasswordForm : public QWidget
{
    Q_OBJECT
public:
    explicit PasswordForm(QWidget* parent = nullptr);
    ~PasswordForm() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_bt_ok_clicked();
    void on_bt_cancel_clicked();

private:
    Ui::PasswordForm* m_ui;
};
