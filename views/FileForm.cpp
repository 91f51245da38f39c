#include "views/FileForm.h"

#include "ui_FileForm.h"

#include "core/FileNames.h"
#include "widgets/Messages.h"
#include "core/Settings.h"
#include "data/KvlFile.h"
#include "data/TabletDevice_Data.h"
#include "views/CheckFileForm.h"
#include "views/FileDialogs.h"
#include "views/ProcessingFileForm.h"
#include "views/StateForm.h"
#include "report/SnapshotReport.h"

namespace {

constexpr int kFirstPage = FileForm::ModeState;

// An empty page without a device call stands in for a data page this build lacks, so the
// stack keeps its order.
FileForm::DataPage pageOrBlank(const FileForm::DataPage& page)
{
    return page.widget && page.setDevice ? page : FileForm::DataPage{new QWidget, {}};
}

} // namespace

FileForm::FileForm(QWidget* parent) : FileForm(DataPages(), parent) {}

FileForm::FileForm(DataPages pages, QWidget* parent)
    : FileView(parent), ui(new Ui::FileForm), stateForm_(new StateForm), processingForm_(new ProcessingFileForm),
      checkForm_(new CheckFileForm)
{
    ui->setupUi(this);
    pages_[ModeState - kFirstPage] = DataPage::of(stateForm_);
    pages_[ModeGraph - kFirstPage] = pageOrBlank(pages.graph);
    pages_[ModeHistogram - kFirstPage] = pageOrBlank(pages.histogram);
    pages_[ModeTable - kFirstPage] = pageOrBlank(pages.table);
    pages_[ModeProcessing - kFirstPage] = {processingForm_, {}};
    pages_[ModeCheck - kFirstPage] = {checkForm_, {}};
    for (const DataPage& page : pages_)
        ui->stackedWidget->addWidget(page.widget);
    showPage(ModeKeep);
}

FileForm::~FileForm()
{
    // The pages let go of the snapshot before it is destroyed.
    hand(mode_, nullptr);
    delete ui;
}

const FileForm::DataPage& FileForm::page(int mode) const
{
    const bool known = mode >= kFirstPage && mode <= ModeCheck;
    return pages_[(known ? mode : ModeState) - kFirstPage];
}

void FileForm::hand(int mode, TabletDevice* device) const
{
    if (page(mode).setDevice)
        page(mode).setDevice(device);
}

QWidget* FileForm::currentPage() const
{
    return ui->stackedWidget->currentWidget();
}

bool FileForm::pageAvailable(int mode) const
{
    if (mode < kFirstPage || mode > ModeCheck)
        return false;
    if (showsData(mode) && !page(mode).setDevice)
        return false;
    if (mode == ModeHistogram)
        return snapshot_ && snapshot_->hasHistogram();
    if (mode == ModeTable)
        return snapshot_ && snapshot_->hasAlarmList();
    return true;
}

void FileForm::showPage(int mode)
{
    if (mode != ModeKeep && mode != mode_) {
        if (showsData(mode_))
            hand(mode_, nullptr);
        mode_ = mode;
    }
    const DataPage& shown = page(mode_);
    ui->stackedWidget->setCurrentWidget(shown.widget);
    hand(mode_, showsData(mode_) ? snapshot_.get() : nullptr);
    ui->group_common->setVisible(mode_ != ModeProcessing && mode_ != ModeCheck);
}

void FileForm::on_bt_open_clicked()
{
    openFile();
}

void FileForm::openFile()
{
    Settings& settings = Settings::instance();
    const QString fileName = FileDialogs::openFileName(QStringLiteral("Открыть файл"), settings.openDir(),
                                                       FileDialogs::kvlFilter());
    if (fileName.isEmpty())
        return;
    settings.setOpenDir(parentDirectory(fileName));
    openPath(fileName);
}

bool FileForm::openPath(const QString& path)
{
    std::unique_ptr<TabletDevice_Data> loaded(loadKvl(path));
    if (!loaded) {
        showMessage(QStringLiteral("Ошибка обработки файла"), MessageCritical);
        return false;
    }
    hand(mode_, nullptr);
    snapshot_ = std::move(loaded);
    ui->ed_filename->setText(path);
    showPage(ModeKeep);
    emit sg_currentFileChanged();
    return true;
}

void FileForm::exportFile()
{
    if (!snapshot_) {
        showMessage(QStringLiteral("Файл не выбран. Необходимо открыть файл регистратора."), MessageNote);
        return;
    }
    Settings& settings = Settings::instance();
    const QString fileName = FileDialogs::saveFileName(QStringLiteral("Сохранить файл"), settings.saveDir(),
                                                       QStringLiteral("Pdf (*.pdf);;Таблица (*.csv)"));
    if (fileName.isEmpty())
        return;
    settings.setSaveDir(parentDirectory(fileName));
    // The name decides, whatever filter was chosen: only an exact ".pdf" ending gives a report.
    const QString error = fileName.endsWith(QLatin1String(".pdf")) ? savePdf(*snapshot_, fileName)
                                                                     : snapshot_->saveCsv(fileName);
    if (error.isEmpty())
        showMessage(QStringLiteral("Сохранение завершено"), MessageNote);
    else
        showMessage(error, MessageCritical);
}
