#include "views/CheckFileForm.h"

#include "ui_CheckFileForm.h"

#include "core/FileNames.h"
#include "core/Settings.h"
#include "data/KvlFile.h"
#include "views/BatchProgress.h"
#include "views/FileDialogs.h"
#include "views/ResultTable.h"

CheckFileForm::CheckFileForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::CheckFileForm)
{
    m_ui->setupUi(this);
    resetTable();
}

CheckFileForm::~CheckFileForm()
{
    delete m_ui;
}

QString CheckFileForm::resultText(const QString& fileName)
{
    return readKvl(fileName) > 0 ? QStringLiteral("Подпись подтверждена") : QStringLiteral("Подпись недействительна");
}

void CheckFileForm::resetTable()
{
    ResultTable::reset(m_ui->tb_table,
                       {{QString(), 50}, {QStringLiteral("Файл"), 500}, {QStringLiteral("Подпись"), 200}});
}

void CheckFileForm::setWorkingFolder(const QString& folder)
{
    m_workingFolder = folder;
    Settings::instance().setValidationDir(folder);
}

void CheckFileForm::addRow(const QString& fileName)
{
    ResultTable::appendRow(m_ui->tb_table,
                           {QString::number(m_ui->tb_table->rowCount() + 1), relativePath(m_workingFolder, fileName),
                            resultText(fileName)});
}

void CheckFileForm::on_check_file_clicked()
{
    const QString fileName = FileDialogs::openFileName(QStringLiteral("Открыть файл"),
                                                       Settings::instance().validationDir(), FileDialogs::kvlFilter());
    if (fileName.isEmpty())
        return;
    resetTable();
    setWorkingFolder(parentDirectory(fileName));
    addRow(fileName);
}

void CheckFileForm::on_check_folder_clicked()
{
    const QString folder = FileDialogs::folderName(QStringLiteral("Выбор папки"), Settings::instance().validationDir());
    if (folder.isEmpty())
        return;
    resetTable();
    setWorkingFolder(folder);
    const QStringList files = filesInFolder(folder);
    BatchProgress progress(QStringLiteral("Проверка подписей файлов..."), this);
    for (int i = 0; i < files.size() && progress.step(i, files.size()); ++i)
        addRow(files.at(i));
    progress.step(files.size(), files.size());
}
