#pragma once

#include "widgets/InformationWindow.h"

#include <memory>

namespace Ui {
/// The program version and release date.
class ProgVersionForm;
} // namespace Ui

/// The program version and release date.
class ProgVersionForm : public InformationWindow
{
    Q_OBJECT

public:
    explicit ProgVersionForm(QWidget* parent = nullptr);
    ~ProgVersionForm() override;

private:
    std::unique_ptr<Ui::ProgVersionForm> m_ui;
};
