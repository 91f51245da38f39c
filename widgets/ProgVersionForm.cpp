#include "widgets/ProgVersionForm.h"

#include "core/ProgramVersion.h"
#include "ui_ProgVersionForm.h"

ProgVersionForm::ProgVersionForm(QWidget* parent)
    : InformationWindow(parent)
    , m_ui(new Ui::ProgVersionForm)
{
    m_ui->setupUi(this);
    m_ui->lb_version_value->setText(kProgramVersion);
    m_ui->lb_buildDT_value->setText(kProgramReleaseDate);
}

ProgVersionForm::~ProgVersionForm() = default;
