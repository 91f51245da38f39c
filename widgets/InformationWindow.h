#pragma once

#include <QWidget>

class DocumentForm;

/// Base of the fixed information windows: modal, no parent, hidden by their close button
/// (or frame) and shown again unchanged.
class InformationWindow : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

public slots:
    void on_bt_close_clicked();

protected:
    /// Shows a built-in document (see DocumentForm::open) in this window's document window,
    /// made on first use.
    void showDocument(const QString& page);

private:
    DocumentForm* m_documents = nullptr;
};
