#include "views/DeviceForm.h"

#include "views/AdapterMenu.h"

#include "ui_DeviceForm.h"

#include "core/FileNames.h"
#include "core/Formatting.h"
#include "widgets/Messages.h"
#include "widgets/MsgForm.h"
#include "core/Settings.h"
#include "data/TabletDevice_Data.h"
#include "onewire/DeviceLoader.h"
#include "onewire/TabletDevice.h"
#include "programming/SequenceForm.h"
#include "views/AdapterStatus.h"
#include "views/CurveForm.h"
#include "views/AutoProcessingPage.h"
#include "views/DeviceCommandRules.h"
#include "views/FileDialogs.h"
#include "views/HistogramForm.h"
#include "views/LoadingForm.h"
#include "views/RealTimeForm.h"
#include "views/SaveFormat.h"
#include "views/ShortForm.h"
#include "views/StateForm.h"
#include "views/TableForm.h"
#include "report/SnapshotReport.h"

#include <QTimerEvent>
#include <memory>

namespace {

constexpr int kPollPeriodMs = 4000;
const QString kWritingText = QStringLiteral("Идёт запись в регистратор...\nПожалуйста подождите");

} // namespace

DeviceForm::DeviceForm(QWidget* parent)
    : DeviceView(parent),
      ui(new Ui::DeviceForm),
      shortForm_(new ShortForm),
      stateForm_(new StateForm),
      curveForm_(new CurveForm),
      histogramForm_(new HistogramForm),
      tableForm_(new TableForm),
      loadingForm_(new LoadingForm),
      realTimeForm_(new RealTimeForm),
      sequenceForm_(new SequenceForm),
      msgForm_(new MsgForm)
{
    ui->setupUi(this);
    addPage(PageShort, shortForm_, [this](TabletDevice* device) { shortForm_->setDevice(device); });
    addPage(PageState, stateForm_, [this](TabletDevice* device) { stateForm_->setDevice(device); });
    addPage(PageCurve, curveForm_, [this](TabletDevice* device) { curveForm_->setDevice(device); });
    addPage(PageHistogram, histogramForm_, [this](TabletDevice* device) { histogramForm_->setDevice(device); });
    addPage(PageTable, tableForm_, [this](TabletDevice* device) { tableForm_->setDevice(device); });

    connect(shortForm_, &ShortForm::sg_showStateForm, this, &DeviceForm::sg_showStateForm);
    connect(shortForm_, &ShortForm::sg_showRealTime, this, &DeviceForm::sl_showRealTime);
    connect(shortForm_, &ShortForm::sg_startSequenceNewMission, this, &DeviceForm::sl_startSequenceNewMission);
    connect(shortForm_, &ShortForm::sg_stopCurrentDevice, this, &DeviceForm::sl_stopCurrentDevice);
    connect(shortForm_, &ShortForm::sg_updateDevice, this, &DeviceForm::sl_reloadDevice);
    connect(stateForm_, &StateForm::sg_showRealTime, this, &DeviceForm::sl_showRealTime);
    connect(stateForm_, &StateForm::sg_startSequenceNewMission, this, &DeviceForm::sl_startSequenceNewMission);
    connect(stateForm_, &StateForm::sg_stopCurrentDevice, this, &DeviceForm::sl_stopCurrentDevice);
    connect(stateForm_, &StateForm::sg_updateDevice, this, &DeviceForm::sl_reloadDevice);
    connect(stateForm_, &StateForm::sg_unselectDevice, this, &DeviceForm::sl_unselectDevice);
    connect(curveForm_, &CurveForm::sg_updateDevice, this, &DeviceForm::sl_reloadDevice);
    connect(histogramForm_, &HistogramForm::sg_updateDevice, this, &DeviceForm::sl_reloadDevice);
    connect(tableForm_, &TableForm::sg_updateDevice, this, &DeviceForm::sl_reloadDevice);
    connect(sequenceForm_, &SequenceForm::sg_updateDataDevice, this, &DeviceForm::sl_updateInfoDevice);
    connect(sequenceForm_, &SequenceForm::sg_unselectDevice, this, &DeviceForm::sl_unselectDevice);

    rebuildFamilyFilter();
    pollAdapter();
    timerId_ = startTimer(kPollPeriodMs, Qt::CoarseTimer);
    showPage(PageKeep);
}

DeviceForm::~DeviceForm()
{
    killTimer(timerId_);
    delete loadingForm_;
    delete realTimeForm_;
    delete sequenceForm_;
    delete msgForm_;
    delete ui;
    session_.clearDevices();
    session_.close();
}

void DeviceForm::setAutoProcessingPage(AutoProcessingPage* page)
{
    autoProcessing_ = page;
    // The page takes its loggers from the polling, not from the selection.
    addPage(PageAutoProg, page, [](TabletDevice*) {});
}

bool DeviceForm::autoProcessingBusy() const
{
    return autoProcessing_ && !autoProcessing_->isReady();
}

void DeviceForm::addPage(int page, QWidget* widget, std::function<void(TabletDevice*)> setDevice)
{
    ui->stackedWidget->addWidget(widget);
    pages_.insert(page, {widget, std::move(setDevice)});
}

bool DeviceForm::pageAvailable(int page) const
{
    switch (page) {
    case PageHistogram: return currentDevice_ && currentDevice_->hasHistogram();
    case PageTable: return currentDevice_ && currentDevice_->hasAlarmList();
    default: return hasPage(page);
    }
}

const DeviceForm::InnerPage& DeviceForm::innerPage(int page) const
{
    const auto found = pages_.constFind(page);
    return found != pages_.constEnd() ? *found : *pages_.constFind(PageShort);
}

void DeviceForm::showPage(int page)
{
    if (page != PageKeep && page != page_) {
        innerPage(page_).setDevice(nullptr);
        page_ = page;
    }
    const InnerPage& shown = innerPage(page_);
    ui->stackedWidget->setCurrentWidget(shown.widget);
    shown.setDevice(pages_.contains(page_) ? currentDevice_ : nullptr);
    rebuildFamilyFilter();
    rebuildDeviceList();
    markCurrentRow();
}

void DeviceForm::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_)
        pollAdapter();
}

QMenu* DeviceForm::adapterMenu()
{
    if (!adapterMenu_) {
        adapterMenu_ = new AdapterMenu(this);
        connect(adapterMenu_, &AdapterMenu::sg_portChosen, this, &DeviceForm::sl_reopenAdapter);
    }
    return adapterMenu_;
}

void DeviceForm::sl_reopenAdapter()
{
    if (busy_)
        return;
    session_.close();
    pollAdapter();
}

void DeviceForm::pollAdapter()
{
    // The wizard works on the device object: the list must not change under it.
    if (page_ == PageDetached || busy_ || sequenceForm_->isVisible() || autoProcessingBusy())
        return;
    const RomCode selectedRom = currentDevice_ ? currentDevice_->rom : RomCode();
    const bool changed = session_.poll();
    // The current device may have been destroyed by the poll: only its ROM is used from here on.
    showAdapterState();
    if (changed) {
        rebuildFamilyFilter();
        rebuildDeviceList();
        if (currentDevice_) {
            const int index = session_.indexOfRom(selectedRom);
            if (index >= 0) {
                currentDevice_ = session_.device(index);
                emit sg_currentDeviceChanged();
                markCurrentRow();
            } else {
                currentDevice_ = nullptr;
                realTimeForm_->setDevice(nullptr);
                sequenceForm_->setDevice(nullptr);
                readDevice(nullptr);
                if (page_ != PageAutoProg)
                    showMessage(QStringLiteral("Выбранный регистратор был отключен"), 0);
            }
        }
    }
    if (page_ != PageAutoProg) {
        // Every logger on the line now counts as seen: the page processes only later touches.
        session_.selectLast();
    } else if (autoProcessing_) {
        if (TabletDevice* touched = session_.nextDevice())
            autoProcessing_->processDevice(touched);
    }
}

void DeviceForm::showAdapterState()
{
    const int state = session_.adapterState();
    if (AdapterStatus::isKnown(state)) {
        ui->ed_adapterState->setText(AdapterStatus::text(state));
        ui->ed_adapterState->setStyleSheet(stateStyleSheet(AdapterStatus::styleState(state)));
    }
    ui->ed_adapterSn->setText(AdapterStatus::serialText(state, session_.adapterSerial()));
    // The simulated line says so where the adapter is shown.
    const QString description = session_.adapterDescription();
    ui->ed_adapterState->setToolTip(description);
    ui->ed_adapterSn->setToolTip(description);
}

QVector<DeviceListEntry> DeviceForm::listEntries() const
{
    QVector<DeviceListEntry> entries;
    for (int i = 0; i < session_.deviceCount(); ++i) {
        const TabletDevice* device = session_.device(i);
        entries.append({device->familyName(), device->romString(), device->modelName()});
    }
    return entries;
}

void DeviceForm::rebuildFamilyFilter()
{
    listFilter_.rebuildFamilies(listEntries());
    ui->cb_nameFilter->clear();
    ui->cb_nameFilter->addItems(listFilter_.families());
    ui->cb_nameFilter->setCurrentIndex(listFilter_.currentFamily());
}

void DeviceForm::rebuildDeviceList()
{
    listFilter_.rebuildRows(listEntries());
    ui->list_deviceList->clear();
    ui->list_deviceList->addItems(listFilter_.rows());
}

void DeviceForm::markCurrentRow()
{
    ui->list_deviceList->setCurrentRow(listFilter_.rowOfDevice(session_.indexOf(currentDevice_)));
}

void DeviceForm::on_cb_nameFilter_activated(int index)
{
    listFilter_.choose(index);
    rebuildDeviceList();
    markCurrentRow();
}

void DeviceForm::on_list_deviceList_clicked(const QModelIndex& index)
{
    const int deviceIndex = listFilter_.deviceOfRow(index.row());
    if (deviceIndex >= 0)
        readDevice(session_.device(deviceIndex));
}

void DeviceForm::readDevice(TabletDevice* device)
{
    if (busy_)
        return;
    busy_ = true;
    // The main window hears of the new logger once it is read (or dropped), not before.
    currentDevice_ = device;
    const auto result = DeviceLoader::Result(loadingForm_->loadDevice(device));
    if (result == DeviceLoader::Done) {
        rebuildFamilyFilter();
        rebuildDeviceList();
    } else {
        currentDevice_ = nullptr;
        const UserMessage message = DeviceCommandRules::readFailureMessage(result, device->supportsPasswords());
        if (!message.text.isEmpty())
            message.show();
    }
    busy_ = false;
    emit sg_currentDeviceChanged();
    markCurrentRow();
    showPage(PageKeep);
}

void DeviceForm::sl_reloadDevice()
{
    if (!currentDevice_)
        return;
    currentDevice_->clearData();
    readDevice(currentDevice_);
}

void DeviceForm::sl_unselectDevice()
{
    readDevice(nullptr);
}

void DeviceForm::sl_updateInfoDevice()
{
    showPage(PageKeep);
}

void DeviceForm::sl_startSequenceNewMission()
{
    if (const auto blocker = DeviceCommandRules::startBlocker(currentDevice_)) {
        blocker->show();
        return;
    }
    for (const QString& question : DeviceCommandRules::startQuestions(currentDevice_)) {
        if (!askYesNo(question))
            return;
    }
    // The questions' event loops run the polling timer: the logger may have left meanwhile.
    if (currentDevice_)
        sequenceForm_->setDevice(currentDevice_);
}

void DeviceForm::sl_stopCurrentDevice()
{
    if (const auto blocker = DeviceCommandRules::stopBlocker(currentDevice_)) {
        blocker->show();
        return;
    }
    // The question's event loop runs the polling timer: the logger may have left meanwhile.
    if (!askYesNo(DeviceCommandRules::stopQuestion()) || !currentDevice_)
        return;
    TabletDevice* device = currentDevice_;
    msgForm_->showWaitText(kWritingText);
    const bool stopped = currentDevice_ == device && device->stopMission();
    msgForm_->hideWaitText();
    const UserMessage result = DeviceCommandRules::stopResult(device, stopped);
    device->clearData();
    readDevice(nullptr);
    result.show();
}

void DeviceForm::sl_showRealTime()
{
    if (const auto blocker = DeviceCommandRules::clockWindowBlocker(currentDevice_)) {
        blocker->show();
        return;
    }
    realTimeForm_->setDevice(currentDevice_);
}

void DeviceForm::sl_saveCurrentDevice()
{
    if (const auto blocker = DeviceCommandRules::saveBlocker(currentDevice_)) {
        blocker->show();
        return;
    }
    // The snapshot holds copies, so the logger may leave the line while the dialog is open.
    const auto snapshot = std::make_unique<TabletDevice_Data>(currentDevice_);
    if (snapshot->modelName().isEmpty()) {
        showMessage(QStringLiteral("Сохранение не выполнено"), 3);
        return;
    }
    const QString fileName = FileDialogs::saveFileName(QStringLiteral("Сохранить файл"),
                                                       Settings::instance().saveDir(),
                                                       QStringLiteral("Бинарный (*.kvl);;Pdf (*.pdf);;Таблица (*.csv)"));
    if (fileName.isEmpty())
        return;
    Settings::instance().setSaveDir(parentDirectory(fileName));
    QString error;
    switch (saveFormatFor(fileName)) {
    case SaveFormat::Kvl: error = snapshot->saveKvl(fileName); break;
    case SaveFormat::Pdf: error = savePdf(*snapshot, fileName); break;
    case SaveFormat::Csv: error = snapshot->saveCsv(fileName); break;
    }
    if (error.isEmpty())
        showMessage(QStringLiteral("Сохранение завершено"), 0);
    else
        showMessage(error, 3);
}
