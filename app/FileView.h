#pragma once

#include <QWidget>

/// What the main window asks of the file view (KVL files opened from disk).
class FileView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

public slots:
    /// Shows inner page `page`; 0 redraws the current page.
    virtual void showPage(int page) = 0;
    /// Asks the user for a KVL file and opens it.
    virtual void openFile() = 0;
    /// Saves the open file as a PDF report or a CSV table.
    virtual void exportFile() = 0;
};
