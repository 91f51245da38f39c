#include "widgets/InformationWindow.h"

#include "widgets/DocumentForm.h"

void InformationWindow::on_bt_close_clicked()
{
    hide();
}

void InformationWindow::showDocument(const QString& page)
{
    if (!m_documents)
        m_documents = new DocumentForm(this);
    m_documents->open(page);
}
