#pragma once

#include "widgets/InformationWindow.h"

#include <memory>

namespace Ui {
class VendorForm;
}

/// Who makes the program and where to read about it.
class VendorForm : public InformationWindow
{
    Q_OBJECT

public:
    explicit VendorForm(QWidget* parent = nullptr);
    ~VendorForm() override;

public slots:
    void on_lb_site0_linkActivated(const QString& link);
    void on_lb_site1_linkActivated(const QString& link);

private:
    std::unique_ptr<Ui::VendorForm> m_ui;
};
