#pragma once

#include <QWidget>

/// What the main window asks of the file view (KVL files opened from disk).
class FileView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    /// Whether inner page `page` can be shown now: the view has it and, for pages that only
    /// some loggers' data fill, the open file has that data. Changes are announced by
    /// sg_pagesChanged.
    virtual bool hasPage(int page) const
    {
        Q_UNUSED(page);
        return true;
    }

public slots:
    /// Shows inner page `page`; 0 redraws the current page.
    virtual void showPage(int page) = 0;
    /// Asks the user for a KVL file and opens it.
    virtual void openFile() = 0;
    /// Opens the KVL file `path` without asking; false, after telling the user, when it does not open.
    virtual bool openPath(const QString& path) = 0;
    /// Saves the open file as a PDF report or a CSV table.
    virtual void exportFile() = 0;

signals:
    /// The pages hasPage offers may have changed (another file was opened).
    void sg_pagesChanged();
};
