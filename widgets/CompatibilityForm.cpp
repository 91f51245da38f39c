#include "widgets/CompatibilityForm.h"

#include "ui_CompatibilityForm.h"

CompatibilityForm::CompatibilityForm(QWidget* parent)
    : InformationWindow(parent)
    , m_ui(new Ui::CompatibilityForm)
{
    m_ui->setupUi(this);
}

CompatibilityForm::~CompatibilityForm() = default;

void CompatibilityForm::on_bt_openOnSite_clicked()
{
    showDocument(QStringLiteral("program.html#kvltool"));
}
