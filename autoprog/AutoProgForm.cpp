#include "autoprog/AutoProgForm.h"

#include "ui_AutoProgForm.h"

#include "autoprog/CommentProgForm.h"
#include "autoprog/ResultSounds.h"
#include "autoprog/TabletProgSettingsForm.h"
#include "autoprog/TabletSaveSettingsForm.h"
#include "autoprog/WrappingDelegate.h"
#include "views/LoadingForm.h"
#include "widgets/MsgForm.h"

#include <QHeaderView>

AutoProgForm::AutoProgForm(QWidget* parent)
    : AutoProcessingPage(parent)
    , m_ui(new Ui::AutoProgForm)
    , m_loadingForm(new LoadingForm)
    , m_msgForm(new MsgForm)
    , m_progSettings(new TabletProgSettingsForm)
    , m_saveSettings(new TabletSaveSettingsForm)
    , m_commentForm(new CommentProgForm)
    , m_sounds(new ResultSounds(this))
    , m_wrapping(new WrappingDelegate(this))
    , m_processor({[this](TabletDevice& device, const OneWireSession::Operation& operation) {
                       return m_loadingForm->loadDevice(device, operation);
                   },
                   [this](const QString& text) { m_msgForm->showWaitText(text); },
                   [this] { m_msgForm->hideWaitText(); },
                   [this](TabletDevice* device) { m_commentForm->showFor(device); }, &m_loadingForm->progress()})
{
    m_ui->setupUi(this);
    resetTable();
    connect(m_progSettings, &TabletProgSettingsForm::sg_settingsDone, this, &AutoProgForm::sl_refreshHeadMsg);
    connect(m_saveSettings, &TabletSaveSettingsForm::sg_settingsDone, this, &AutoProgForm::sl_refreshHeadMsg);
    connect(m_commentForm, &CommentProgForm::sg_apply, this, &AutoProgForm::sl_executeProgramming);
    connect(m_commentForm, &CommentProgForm::sg_cancel, this, &AutoProgForm::sl_cancelProgramming);
    connect(&m_processor, &AutoProcessor::rowAdded, this, &AutoProgForm::addRow);
    connect(&m_processor, &AutoProcessor::deviceFinished, m_sounds, &ResultSounds::play);
    sl_refreshHeadMsg();
}

AutoProgForm::~AutoProgForm()
{
    delete m_loadingForm;
    delete m_msgForm;
    delete m_progSettings;
    delete m_saveSettings;
    delete m_commentForm;
    delete m_ui;
}

bool AutoProgForm::isReady() const
{
    return m_processor.isIdle() && !m_progSettings->isVisible() && !m_saveSettings->isVisible();
}

void AutoProgForm::processDevice(TabletDevice* device)
{
    m_processor.setSettings(m_progSettings->settings(), m_saveSettings->settings());
    m_processor.processDevice(device);
}

void AutoProgForm::sl_refreshHeadMsg()
{
    m_ui->lb_saveInfo->setText(AutoProcessor::saveInfoText(m_saveSettings->settings()));
    m_ui->lb_progInfo->setText(AutoProcessor::progInfoText(m_progSettings->settings().progMode));
}

void AutoProgForm::sl_executeProgramming()
{
    m_processor.executeProgramming(m_commentForm->commentText());
}

void AutoProgForm::sl_cancelProgramming()
{
    m_processor.cancelProgramming();
}

void AutoProgForm::on_bt_progSettings_clicked()
{
    m_progSettings->open();
}

void AutoProgForm::on_bt_saveSettings_clicked()
{
    m_saveSettings->open();
}

void AutoProgForm::on_bt_clearTable_clicked()
{
    resetTable();
}

void AutoProgForm::resetTable()
{
    QTableWidget* table = m_ui->tb_table;
    table->setRowCount(0);
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Регистратор"), QStringLiteral("Номер"), QStringLiteral("Статус")});
    // The narrow columns keep their widths; the status takes what is left and wraps, so the
    // table needs no horizontal scrolling.
    const int widths[] = {50, 120, 170};
    for (int column = 0; column < 3; ++column)
        table->setColumnWidth(column, widths[column]);
    table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    table->setItemDelegateForColumn(3, m_wrapping);
    table->setWordWrap(true);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setVisible(false);
}

void AutoProgForm::addRow(const QString& model, const QString& rom, const QString& status)
{
    QTableWidget* table = m_ui->tb_table;
    const int number = table->rowCount() + 1;
    table->insertRow(0);
    const QString texts[] = {QString::number(number), model, rom, status};
    for (int column = 0; column < 4; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setItem(0, column, item);
    }
}
