#include "widgets/VendorForm.h"

#include "ui_VendorForm.h"

namespace {
QString linkText(const QString& target, const QString& caption)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target, caption);
}
} // namespace

VendorForm::VendorForm(QWidget* parent)
    : InformationWindow(parent)
    , m_ui(new Ui::VendorForm)
{
    m_ui->setupUi(this);
    // There is no web site: the links lead to the documents built into the program.
    m_ui->lb_site0->setText(linkText(QStringLiteral("program.html"), QStringLiteral("Описание программы")));
    m_ui->lb_site1->setText(linkText(QStringLiteral("loggers.html"), QStringLiteral("Поддерживаемые регистраторы")));
    // The project has one contact line at most; empty second lines would only leave gaps.
    m_ui->lb_phone1->hide();
    m_ui->lb_mail1->hide();
}

VendorForm::~VendorForm() = default;

void VendorForm::on_lb_site0_linkActivated(const QString& link)
{
    showDocument(link);
}

void VendorForm::on_lb_site1_linkActivated(const QString& link)
{
    showDocument(link);
}
