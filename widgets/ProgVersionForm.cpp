#include "widgets/ProgVersionForm.h"

#include "core/ProgramVersion.h"
#include "ui_ProgVersionForm.h"

ProgVersionForm::ProgVersionForm(QWidget* parent)
    : InformationWindow(parent)
    , ui(new Ui::ProgVersionForm)
{
    ui->setupUi(this);
    ui->lb_version_value->setText(kProgramVersion);
    ui->lb_buildDT_value->setText(kProgramReleaseDate);
}

ProgVersionForm::~ProgVersionForm() = default;
