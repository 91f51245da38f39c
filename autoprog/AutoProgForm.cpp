#include "autoprog/AutoProgForm.h"

#include "ui_AutoProgForm.h"

#include "widgets/MsgForm.h"
#include "autoprog/CommentProgForm.h"
#include "autoprog/ResultSounds.h"
#include "autoprog/TabletProgSettingsForm.h"
#include "autoprog/TabletSaveSettingsForm.h"
#include "views/LoadingForm.h"

#include <QHeaderView>

AutoProgForm::AutoProgForm(QWidget* parent)
    : AutoProcessingPage(parent),
      ui(new Ui::AutoProgForm),
      loadingForm_(new LoadingForm),
      msgForm_(new MsgForm),
      progSettings_(new TabletProgSettingsForm),
      saveSettings_(new TabletSaveSettingsForm),
      commentForm_(new CommentProgForm),
      sounds_(new ResultSounds(this)),
      processor_({[this](TabletDevice* device) { return loadingForm_->loadDevice(device); },
                  [this](const QString& text) { msgForm_->showWaitText(text); },
                  [this] { msgForm_->hideWaitText(); },
                  [this](TabletDevice* device) { commentForm_->showFor(device); }})
{
    ui->setupUi(this);
    resetTable();
    connect(progSettings_, &TabletProgSettingsForm::sg_settingsDone, this, &AutoProgForm::sl_refreshHeadMsg);
    connect(saveSettings_, &TabletSaveSettingsForm::sg_settingsDone, this, &AutoProgForm::sl_refreshHeadMsg);
    connect(commentForm_, &CommentProgForm::sg_apply, this, &AutoProgForm::sl_executeProgramming);
    connect(commentForm_, &CommentProgForm::sg_cancel, this, &AutoProgForm::sl_cancelProgramming);
    connect(&processor_, &AutoProcessor::rowAdded, this, &AutoProgForm::addRow);
    connect(&processor_, &AutoProcessor::deviceFinished, sounds_, &ResultSounds::play);
    sl_refreshHeadMsg();
}

AutoProgForm::~AutoProgForm()
{
    delete loadingForm_;
    delete msgForm_;
    delete progSettings_;
    delete saveSettings_;
    delete commentForm_;
    delete ui;
}

bool AutoProgForm::isReady() const
{
    return processor_.isIdle() && !progSettings_->isVisible() && !saveSettings_->isVisible();
}

void AutoProgForm::processDevice(TabletDevice* device)
{
    processor_.setSettings(progSettings_->settings(), saveSettings_->settings());
    processor_.processDevice(device);
}

void AutoProgForm::sl_refreshHeadMsg()
{
    ui->lb_saveInfo->setText(AutoProcessor::saveInfoText(saveSettings_->settings()));
    ui->lb_progInfo->setText(AutoProcessor::progInfoText(progSettings_->settings().progMode));
}

void AutoProgForm::sl_executeProgramming()
{
    processor_.executeProgramming(commentForm_->commentText());
}

void AutoProgForm::sl_cancelProgramming()
{
    processor_.cancelProgramming();
}

void AutoProgForm::on_bt_progSettings_clicked()
{
    progSettings_->open();
}

void AutoProgForm::on_bt_saveSettings_clicked()
{
    saveSettings_->open();
}

void AutoProgForm::on_bt_clearTable_clicked()
{
    resetTable();
}

void AutoProgForm::resetTable()
{
    QTableWidget* table = ui->tb_table;
    table->setRowCount(0);
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels({QString(), QStringLiteral("Регистратор"), QStringLiteral("Номер"),
                                      QStringLiteral("Статус")});
    const int widths[] = {50, 120, 170, 350};
    for (int column = 0; column < 4; ++column)
        table->setColumnWidth(column, widths[column]);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
}

void AutoProgForm::addRow(const QString& model, const QString& rom, const QString& status)
{
    QTableWidget* table = ui->tb_table;
    const int number = table->rowCount() + 1;
    table->insertRow(0);
    const QString texts[] = {QString::number(number), model, rom, status};
    for (int column = 0; column < 4; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setItem(0, column, item);
    }
}
