#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class DocumentForm;
}

/// The window that shows the program's own documents, built into the program as resources
/// (":/doc/"); links between them are followed inside the window.
class DocumentForm : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentForm(QWidget* parent = nullptr);
    ~DocumentForm() override;

    /// Shows `page`, a document's file name with an optional "#section" ("kv-2l.html").
    void open(const QString& page);

    /// The address of a built-in document page.
    static QUrl pageUrl(const QString& page);

public slots:
    void on_bt_close_clicked();

private slots:
    void sl_sourceChanged();

private:
    std::unique_ptr<Ui::DocumentForm> m_ui;
};
