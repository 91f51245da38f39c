#include "widgets/MeasurementForm.h"

#include "ui_MeasurementForm.h"

MeasurementForm::MeasurementForm(QWidget* parent)
    : InformationWindow(parent)
    , ui(new Ui::MeasurementForm)
{
    ui->setupUi(this);
}

MeasurementForm::~MeasurementForm() = default;
