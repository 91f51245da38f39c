#include "widgets/MeasurementForm.h"

#include "ui_MeasurementForm.h"

MeasurementForm::MeasurementForm(QWidget* parent)
    : InformationWindow(parent)
    , m_ui(new Ui::MeasurementForm)
{
    m_ui->setupUi(this);
}

MeasurementForm::~MeasurementForm() = default;
