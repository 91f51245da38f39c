#pragma once

#include <QWidget>

namespace Ui {
class CheckFileForm;
}

/// The signature check page of the file view: checks one KVL file or every file directly in a
/// folder and lists each with "Подпись подтверждена" or "Подпись недействительна".
class CheckFileForm : public QWidget
{
    Q_OBJECT
public:
    explicit CheckFileForm(QWidget* parent = nullptr);
    ~CheckFileForm() override;

    /// The result text of a file.
    static QString resultText(const QString& fileName);

public slots:
    void on_check_file_clicked();
    void on_check_folder_clicked();

private:
    void resetTable();
    void setWorkingFolder(const QString& folder);
    void addRow(const QString& fileName);

    Ui::CheckFileForm* m_ui;
    QString m_workingFolder;
};
