#include "widgets/InformationWindow.h"

#include "widgets/DocumentForm.h"

void InformationWindow::on_bt_close_clicked()
{
    hide();
}

void InformationWindow::showDocument(const QString& page)
{
    if (!documents_)
        documents_ = new DocumentForm(this);
    documents_->open(page);
}
