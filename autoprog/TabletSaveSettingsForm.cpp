#include "autoprog/TabletSaveSettingsForm.h"

#include "ui_TabletSaveSettingsForm.h"

#include "widgets/Messages.h"
#include "core/Settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

TabletSaveSettingsForm::TabletSaveSettingsForm(QWidget* parent)
    : QWidget(parent), ui(new Ui::TabletSaveSettingsForm), settings_(Settings::instance().autoSaveSettings())
{
    ui->setupUi(this);
    if (settings_.path.isEmpty() || !QFileInfo(settings_.path).isDir())
        settings_.path = defaultPath();
}

TabletSaveSettingsForm::~TabletSaveSettingsForm()
{
    delete ui;
}

QString TabletSaveSettingsForm::defaultPath()
{
    return Settings::homeFolder() + QStringLiteral("/Autosave");
}

void TabletSaveSettingsForm::open()
{
    ui->cb_kvlFlag->setChecked(settings_.saveKvl);
    ui->cb_pdfFlag->setChecked(settings_.savePdf);
    ui->cb_csvFlag->setChecked(settings_.saveCsv);
    ui->ed_path->setText(settings_.path);
    show();
}

bool TabletSaveSettingsForm::checkPath()
{
    const QString path = ui->ed_path->text();
    if (path == defaultPath() || QFileInfo(path).isDir())
        return true;
    if (!askYesNo(QStringLiteral("Путь `%1` не существует.\nСоздать?").arg(path)))
        return false;
    if (!path.isEmpty() && QDir().mkpath(path)) {
        ui->ed_path->setText(QFileInfo(path).absoluteFilePath());
        return true;
    }
    if (!askYesNo(QStringLiteral("Не удалось создать путь!\nВернуть путь по умолчанию?")))
        return false;
    ui->ed_path->setText(defaultPath());
    return true;
}

void TabletSaveSettingsForm::on_bt_changePath_clicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Выбор папки"), ui->ed_path->text(),
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!folder.isEmpty())
        ui->ed_path->setText(folder);
}

void TabletSaveSettingsForm::on_bt_openPath_clicked()
{
    if (!checkPath())
        return;
    const QString path = ui->ed_path->text();
    if (!QDir().mkpath(path)) {
        showMessage(QStringLiteral("Ошибка: Путь `%1` не доступен!").arg(path), MessageCritical);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TabletSaveSettingsForm::on_bt_apply_clicked()
{
    if (!checkPath())
        return;
    settings_.saveKvl = ui->cb_kvlFlag->isChecked();
    settings_.savePdf = ui->cb_pdfFlag->isChecked();
    settings_.saveCsv = ui->cb_csvFlag->isChecked();
    settings_.path = ui->ed_path->text();
    Settings::instance().setAutoSaveSettings(settings_);
    hide();
    emit sg_settingsDone();
}

void TabletSaveSettingsForm::on_bt_cancel_clicked()
{
    hide();
}
