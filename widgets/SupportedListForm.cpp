#include "widgets/SupportedListForm.h"

#include "ui_SupportedListForm.h"

namespace {

struct Entry
{
    const char* model;
    const char* page;
};

const Entry kEntries[] = {
    {"KV-1G (DS1921G-F5)", "kv-1g.html"}, {"KV-1H (DS1921H-F5)", "kv-1h.html"}, {"KV-1Z (DS1921Z-F5)", "kv-1z.html"},
    {"KV-2E (DS1922E-F5)", "kv-2e.html"}, {"KV-2F (DS1922F-F5)", "kv-2f.html"}, {"KV-2L (DS1922L-F5)", "kv-2l.html"},
    {"KV-2T (DS1922T-F5)", "kv-2t.html"}, {"KV-2V (DS1923-F5)", "kv-2v.html"},  {"VA-5V (DS1925L-F5)", "va-5v.html"},
};

} // namespace

SupportedListForm::SupportedListForm(QWidget* parent)
    : InformationWindow(parent)
    , m_ui(new Ui::SupportedListForm)
{
    m_ui->setupUi(this);
    for (const Entry& entry : kEntries) {
        auto* item = new QListWidgetItem(QString::fromUtf8(entry.model), m_ui->list_support);
        item->setData(Qt::UserRole, QString::fromUtf8(entry.page));
    }
}

SupportedListForm::~SupportedListForm() = default;

void SupportedListForm::on_bt_openOnSite_clicked()
{
    openCurrentEntry();
}

void SupportedListForm::on_list_support_itemDoubleClicked(QListWidgetItem*)
{
    openCurrentEntry();
}

void SupportedListForm::openCurrentEntry()
{
    if (const QListWidgetItem* item = m_ui->list_support->currentItem())
        showDocument(item->data(Qt::UserRole).toString());
}
