#include "widgets/CompatibilityForm.h"

#include "ui_CompatibilityForm.h"

CompatibilityForm::CompatibilityForm(QWidget* parent)
    : InformationWindow(parent)
    , ui(new Ui::CompatibilityForm)
{
    ui->setupUi(this);
}

CompatibilityForm::~CompatibilityForm() = default;

void CompatibilityForm::on_bt_openOnSite_clicked()
{
    showDocument(QStringLiteral("program.html#kvltool"));
}
