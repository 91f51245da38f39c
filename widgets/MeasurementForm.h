#pragma once

#include "widgets/InformationWindow.h"

#include <memory>

namespace Ui {
/// What the shown values are worth metrologically.
class MeasurementForm;
} // namespace Ui

/// What the shown values are worth metrologically.
class MeasurementForm : public InformationWindow
{
    Q_OBJECT

public:
    explicit MeasurementForm(QWidget* parent = nullptr);
    ~MeasurementForm() override;

private:
    std::unique_ptr<Ui::MeasurementForm> m_ui;
};
