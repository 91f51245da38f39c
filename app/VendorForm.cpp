#include "app/VendorForm.h"

#include "app/ProjectDocument.h"
#include "ui_VendorForm.h"

namespace {
QString linkText(const QString& target, const QString& caption)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target, caption);
}
} // namespace

VendorForm::VendorForm(QWidget* parent)
    : InformationWindow(parent)
    , ui(new Ui::VendorForm)
{
    ui->setupUi(this);
    ui->lb_site0->setText(linkText(QStringLiteral("README.md"), QStringLiteral("Описание программы (README.md)")));
    ui->lb_site1->setText(linkText(QStringLiteral("doc/loggers.md"), QStringLiteral("Поддерживаемые регистраторы (doc/loggers.md)")));
    // The project has one contact line at most; empty second lines would only leave gaps.
    ui->lb_phone1->hide();
    ui->lb_mail1->hide();
}

VendorForm::~VendorForm() = default;

void VendorForm::on_lb_site0_linkActivated(const QString& link)
{
    openProjectDocument(link);
}

void VendorForm::on_lb_site1_linkActivated(const QString& link)
{
    openProjectDocument(link);
}
