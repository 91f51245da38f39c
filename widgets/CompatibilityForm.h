#pragma once

#include "widgets/InformationWindow.h"

#include <memory>

namespace Ui {
class CompatibilityForm;
}

/// The companion tool that reads the same loggers and files.
class CompatibilityForm : public InformationWindow
{
    Q_OBJECT

public:
    explicit CompatibilityForm(QWidget* parent = nullptr);
    ~CompatibilityForm() override;

public slots:
    void on_bt_openOnSite_clicked();

private:
    std::unique_ptr<Ui::CompatibilityForm> m_ui;
};
