#include "app/SupportedListForm.h"

#include "app/ProjectDocument.h"
#include "ui_SupportedListForm.h"

namespace {

const QString kCatalogue = QStringLiteral("doc/loggers.md");

struct Entry {
    const char* model;
    const char* link;
};

// Models without a section of their own lead to the whole list.
const Entry kEntries[] = {
    {"KV-1G (DS1921G-F5)", "doc/loggers.md#kv-1g"},
    {"KV-1H (DS1921H-F5)", ""},
    {"KV-1Z (DS1921Z-F5)", "doc/loggers.md#kv-1z"},
    {"KV-2E (DS1922E-F5)", "doc/loggers.md#kv-2e"},
    {"KV-2F (DS1922F-F5)", ""},
    {"KV-2L (DS1922L-F5)", "doc/loggers.md#kv-2l"},
    {"KV-2T (DS1922T-F5)", "doc/loggers.md#kv-2t"},
    {"KV-2V (DS1923-F5)", "doc/loggers.md#kv-2v"},
    {"VA-5V (DS1925L-F5)", "doc/loggers.md#va-5v"},
};

} // namespace

SupportedListForm::SupportedListForm(QWidget* parent)
    : InformationWindow(parent)
    , ui(new Ui::SupportedListForm)
{
    ui->setupUi(this);
    for (const Entry& entry : kEntries) {
        auto* item = new QListWidgetItem(QString::fromUtf8(entry.model), ui->list_support);
        item->setData(Qt::UserRole, QString::fromUtf8(entry.link));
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
    const QListWidgetItem* item = ui->list_support->currentItem();
    if (!item)
        return;
    const QString link = item->data(Qt::UserRole).toString();
    openProjectDocument(link.isEmpty() ? kCatalogue : link);
}
