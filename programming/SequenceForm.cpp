#include "programming/SequenceForm.h"

#include "core/DisplayFormat.h"
#include "widgets/Messages.h"
#include "widgets/MsgForm.h"
#include "core/Settings.h"
#include "onewire/TabletDevice.h"
#include "programming/CalendarForm.h"
#include "mission/MissionPasswordRule.h"
#include "mission/MissionSchedule.h"
#include "mission/MissionWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString shortFormat = QStringLiteral("yyyy-MM-dd HH:mm");
const QString secondsFormat = QStringLiteral("yyyy-MM-dd HH:mm [ss]");
const QString pageError = QStringLiteral("Programming error: SequenceForm num of stacked widget < _currentPage");

template<typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* readOnlyEdit(const char* name)
{
    auto* edit = named(new QLineEdit, name);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    return edit;
}

QSpinBox* spinBox(const char* name, int max)
{
    auto* box = named(new QSpinBox, name);
    box->setRange(0, max);
    return box;
}

QSpinBox* durationBox(const char* name, int max)
{
    auto* box = spinBox(name, max);
    box->setReadOnly(true);
    box->setEnabled(false);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

/// A page: a caption (when given) over a form of labelled rows.
QWidget* page(const char* name, const QString& title, QFormLayout** form)
{
    auto* widget = named(new QWidget, name);
    auto* layout = new QVBoxLayout(widget);
    if (!title.isEmpty())
        layout->addWidget(caption(title));
    *form = new QFormLayout;
    layout->addLayout(*form);
    layout->addStretch();
    return widget;
}

const TabletDevice::Range& alarmRange(const TabletDevice& device, bool humidity)
{
    return humidity ? device.newHumidityRange() : device.newTemperatureRange();
}

} // namespace

SequenceForm::SequenceForm(QWidget* parent)
    : QWidget(parent), msgForm_(new MsgForm), calendarForm_(new CalendarForm)
{
    setWindowTitle(QStringLiteral("Запуск новой миссии"));
    setWindowModality(Qt::ApplicationModal);
    buildForm();
    resize(648, 221);
    QMetaObject::connectSlotsByName(this);
    connect(calendarForm_, &CalendarForm::sg_dateSelected, this, &SequenceForm::sl_calendarAnswer);
}

SequenceForm::~SequenceForm()
{
    delete msgForm_;
    delete calendarForm_;
}

void SequenceForm::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(named(new QLabel(QStringLiteral("Настройка регистратора перед запуском:")), "lb_com_caption"));
    stack_ = named(new QStackedWidget, "stackedWidget");
    layout->addWidget(stack_, 1);
    QFormLayout* form = nullptr;

    // 0: clock
    stack_->addWidget(page("pg_currDT", QStringLiteral("Настройка времени:"), &form));
    deviceTimeEdit_ = readOnlyEdit("ed_currDT_deviceDT");
    pcTimeEdit_ = readOnlyEdit("ed_currDT_pcDT");
    utcOffset_ = named(new QSpinBox, "ed_currDT_pcTZ");
    utcOffset_->setRange(-12, 12);
    utcOffset_->setWrapping(true);
    syncClock_ = named(new QCheckBox(QStringLiteral("Установить время как на компьютере")), "cb_currDT_sinc");
    form->addRow(QStringLiteral("Время на регистраторе:"), deviceTimeEdit_);
    auto* pcRow = new QHBoxLayout;
    pcRow->addWidget(pcTimeEdit_, 1);
    pcRow->addWidget(new QLabel(QStringLiteral("UTC:")));
    pcRow->addWidget(utcOffset_);
    form->addRow(QStringLiteral("Время на компьютере:"), pcRow);
    form->addRow(syncClock_);

    // 1: measured quantities
    stack_->addWidget(page("pg_mode", QStringLiteral("Настройка регистрируемых величин:"), &form));
    modeLabel_ = new QLabel(QStringLiteral("Регистрируемые величины:"));
    temperatureModeLabel_ = new QLabel(QStringLiteral("Измерение температуры:"));
    humidityModeLabel_ = new QLabel(QStringLiteral("Измерения влажности:"));
    modeCombo_ = named(new QComboBox, "cb_mMode");
    temperatureModeCombo_ = named(new QComboBox, "cb_tMode");
    humidityModeCombo_ = named(new QComboBox, "cb_hMode");
    form->addRow(modeLabel_, modeCombo_);
    form->addRow(temperatureModeLabel_, temperatureModeCombo_);
    form->addRow(humidityModeLabel_, humidityModeCombo_);

    // 2 and 3: alarm thresholds
    const auto alarmPage = [&](const char* name, const QString& title, const char* names[4]) {
        stack_->addWidget(page(name, title, &form));
        AlarmBoxes boxes{named(new QLineEdit, names[0]), named(new QScrollBar(Qt::Horizontal), names[1]),
                         named(new QLineEdit, names[2]), named(new QScrollBar(Qt::Horizontal), names[3])};
        for (auto [edit, bar, text] : {std::make_tuple(boxes.lowEdit, boxes.lowBar, QStringLiteral("Нижний порог:")),
                                       std::make_tuple(boxes.highEdit, boxes.highBar, QStringLiteral("Верхний порог:"))}) {
            edit->setMaximumWidth(120);
            auto* row = new QHBoxLayout;
            row->addWidget(edit);
            row->addWidget(bar, 1);
            form->addRow(text, row);
        }
        return boxes;
    };
    const char* temperatureNames[4] = {"ed_tAlarm_low", "sb_tAlarm_low", "ed_tAlarm_high", "sb_tAlarm_high"};
    const char* humidityNames[4] = {"ed_hAlarm_low", "sb_hAlarm_low", "ed_hAlarm_high", "sb_hAlarm_high"};
    temperatureAlarm_ = alarmPage("pg_tAlarm", QStringLiteral("Аварийные пороги температуры:"), temperatureNames);
    humidityAlarm_ = alarmPage("pg_hAlarm", QStringLiteral("Аварийные пороги  влажности:"), humidityNames);

    // 4: start
    stack_->addWidget(page("pg_delay", QStringLiteral("Настройка задержки измерений:"), &form));
    auto* warning = new QLabel(QStringLiteral("ВНИМАНИЕ! Время указано согласно времени регистратора!"));
    warning->setStyleSheet(QStringLiteral("color: #b00000;"));
    startAtOnce_ = named(new QCheckBox(QStringLiteral("Начать измерения сразу")), "cb_delay_without");
    startDate_ = named(new QDateEdit, "dt_delay_data");
    startDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    startDate_->setDateTimeRange(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)));
    startTime_ = named(new QTimeEdit, "dt_delay_time");
    startTime_->setDisplayFormat(QStringLiteral("HH:mm"));
    calendarButton_ = named(new QPushButton(QStringLiteral("Открыть календарь")), "bt_showCalendar");
    form->addRow(warning);
    form->addRow(startAtOnce_);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(startDate_);
    dateRow->addWidget(calendarButton_);
    dateRow->addStretch();
    form->addRow(QStringLiteral("Дата начала измерений:"), dateRow);
    form->addRow(QStringLiteral("Время начала измерений:"), startTime_);

    // 5: interval and duration
    stack_->addWidget(page("pg_interval", QStringLiteral("Период измерений:"), &form));
    intervalDays_ = spinBox("sb_interval_val_dd", 99);
    intervalHours_ = spinBox("sb_interval_val_hh", 23);
    intervalMinutes_ = spinBox("sb_interval_val_mm", 59);
    intervalSeconds_ = spinBox("sb_interval_val_ss", 59);
    durationDays_ = durationBox("sb_interval_len_dd", 99999);
    durationHours_ = durationBox("sb_interval_len_hh", 23);
    durationMinutes_ = durationBox("sb_interval_len_mm", 59);
    const auto unitRow = [](const QVector<QPair<QString, QSpinBox*>>& boxes) {
        auto* row = new QHBoxLayout;
        for (const auto& [text, box] : boxes) {
            row->addWidget(new QLabel(text));
            row->addWidget(box);
        }
        row->addStretch();
        return row;
    };
    form->addRow(QStringLiteral("Время между измерениями:"),
                 unitRow({{QStringLiteral("Дни:"), intervalDays_}, {QStringLiteral("Часы:"), intervalHours_},
                          {QStringLiteral("Минуты:"), intervalMinutes_}, {QStringLiteral("Секунды:"), intervalSeconds_}}));
    form->addRow(QStringLiteral("Длительность измерений:"),
                 unitRow({{QStringLiteral("Дни:"), durationDays_}, {QStringLiteral("Часы:"), durationHours_},
                          {QStringLiteral("Минуты:"), durationMinutes_}}));

    // 6: buffer mode
    stack_->addWidget(page("pg_roll", QStringLiteral("Буфер измерений:"), &form));
    rolloverCombo_ = named(new QComboBox, "cb_roll_type");
    rolloverCombo_->addItems({QStringLiteral("Однократный"), QStringLiteral("Кольцевой")});
    rolloverInfo_ = named(new QPlainTextEdit, "ed_roll_info");
    rolloverInfo_->setReadOnly(true);
    rolloverInfo_->setMaximumHeight(56);
    form->addRow(QStringLiteral("Режим работы:"), rolloverCombo_);
    form->addRow(rolloverInfo_);

    // 7: summary
    stack_->addWidget(page("pg_measurement", QStringLiteral("Информация по измерениям:"), &form));
    summaryNow_ = readOnlyEdit("ed_measurement_currDT");
    summaryStart_ = readOnlyEdit("ed_measurement_startDT");
    summaryOverflow_ = readOnlyEdit("ed_measurement_overDT");
    form->addRow(QStringLiteral("Время регистратора:"), summaryNow_);
    form->addRow(QStringLiteral("Время начала измерений:"), summaryStart_);
    form->addRow(QStringLiteral("Время переполнения буфера:"), summaryOverflow_);

    // 8: comment
    stack_->addWidget(page("pg_comment", QString(), &form));
    comment_ = named(new QLineEdit, "ed_comment_text");
    form->addRow(QStringLiteral("Комментарий:"), comment_);

    // 9 and 10: passwords
    const auto passwordEdit = [](const char* name) {
        auto* edit = named(new QLineEdit, name);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    stack_->addWidget(page("pg_passwordW", QString(), &form));
    writePasswordEnable_ = named(new QCheckBox(QStringLiteral("Установить пароль на редактирование")), "cb_passwordW_enable");
    writeWarningCaption_ = new QLabel(QStringLiteral("ВНИМАНИЕ!"));
    writeWarningText_ = new QLabel(QStringLiteral("В случае утери пароля, восстановление доступа к редактированию будет невозможно!"));
    for (QLabel* label : {writeWarningCaption_, writeWarningText_})
        label->setStyleSheet(QStringLiteral("color: #b00000;"));
    writePassword1_ = passwordEdit("ed_passwordW_input1");
    writePassword2_ = passwordEdit("ed_passwordW_input2");
    form->addRow(writePasswordEnable_);
    form->addRow(writeWarningCaption_, writeWarningText_);
    form->addRow(QStringLiteral("Введите пароль:"), writePassword1_);
    form->addRow(QStringLiteral("Повторите пароль:"), writePassword2_);

    stack_->addWidget(page("pg_passwordR", QString(), &form));
    readPasswordEnable_ = named(new QCheckBox(QStringLiteral("Установить пароль на чтение")), "cb_passwordR_enable");
    readPassword1_ = passwordEdit("ed_passwordR_input1");
    readPassword2_ = passwordEdit("ed_passwordR_input2");
    form->addRow(readPasswordEnable_);
    form->addRow(QStringLiteral("Введите пароль:"), readPassword1_);
    form->addRow(QStringLiteral("Повторите пароль:"), readPassword2_);

    // 11: end
    stack_->addWidget(page("pg_fin", QString(), &form));
    form->addRow(new QLabel(QStringLiteral("Настройка завершена")));
    form->addRow(new QLabel(QStringLiteral("Для запуска регистратора нажмите кнопку: \"Запуск\"")));

    auto* buttons = new QHBoxLayout;
    closeButton_ = named(new QPushButton(QStringLiteral("Отмена")), "bt_com_close");
    prevButton_ = named(new QPushButton(QStringLiteral("<- Назад")), "bt_com_pref");
    nextButton_ = named(new QPushButton(QStringLiteral("Вперёд ->")), "bt_com_next");
    startButton_ = named(new QPushButton(QStringLiteral("Запуск")), "bt_com_start");
    buttons->addWidget(closeButton_);
    buttons->addStretch();
    buttons->addWidget(prevButton_);
    buttons->addWidget(nextButton_);
    buttons->addWidget(startButton_);
    layout->addLayout(buttons);
}

void SequenceForm::setDevice(TabletDevice* device)
{
    device_ = device;
    if (!device_) {
        finish();
        return;
    }
    utcOffset_->setValue(QDateTime::currentDateTime().offsetFromUtc() / 3600);
    syncClock_->setChecked(true);
    startAtOnce_->setChecked(true);
    on_cb_delay_without_toggled(true);
    intervalDays_->setValue(0);
    intervalHours_->setValue(0);
    intervalMinutes_->setValue(5);
    intervalSeconds_->setValue(0);
    syncClock_->setEnabled(device_->deviceTime().isValid());

    const auto setAlarm = [this](const AlarmBoxes& boxes, const TabletDevice::Range& range,
                                 const TabletDevice::Thresholds& thresholds) {
        for (QScrollBar* bar : {boxes.lowBar, boxes.highBar})
            bar->setRange(range.rawMin, range.rawMax);
        boxes.lowBar->setValue(thresholds.low);
        boxes.highBar->setValue(thresholds.high);
    };
    setAlarm(temperatureAlarm_, device_->temperatureRange(), device_->temperatureThresholds());
    setAlarm(humidityAlarm_, device_->humidityRange(), device_->humidityThresholds());

    comment_->setText(device_->comment());
    writePasswordEnable_->setChecked(false);
    readPasswordEnable_->setChecked(false);
    on_cb_passwordW_enable_toggled(false);
    on_cb_passwordR_enable_toggled(false);

    page_ = PageClock;
    preparePage(page_);
    showPage(page_);
    if (!timerId_)
        timerId_ = startTimer(1000, Qt::CoarseTimer);
    show();
    raise();
}

void SequenceForm::finish()
{
    device_ = nullptr;
    if (timerId_) {
        killTimer(timerId_);
        timerId_ = 0;
    }
    calendarForm_->hide();
    hide();
}

void SequenceForm::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_ && device_)
        refreshPage();
}

QDateTime SequenceForm::deviceNow() const
{
    return MissionWriter::deviceNow(*device_, syncClock_->isChecked(), utcOffset_->value(),
                                    QDateTime::currentDateTime());
}

int SequenceForm::intervalSeconds() const
{
    return MissionSchedule::intervalSeconds(intervalDays_->value(), intervalHours_->value(),
                                            intervalMinutes_->value(), intervalSeconds_->value());
}

void SequenceForm::showPage(int page)
{
    stack_->setCurrentIndex(page);
    prevButton_->setEnabled(page > 0);
    nextButton_->setEnabled(page < PageCount - 1);
    startButton_->setEnabled(page == PageCount - 1);
    refreshPage();
}

bool SequenceForm::preparePage(int page)
{
    switch (page) {
    case PageClock:
    case PageEnd:
        return true;
    case PageMode: {
        modeCombo_->clear();
        modeCombo_->addItems(device_->channelModeNames());
        const bool hasModes = modeCombo_->count() > 0;
        if (hasModes)
            modeCombo_->setCurrentIndex(device_->newChannelMode());
        on_cb_mMode_activated(hasModes ? device_->newChannelMode() : -1);
        modeLabel_->setVisible(hasModes);
        modeCombo_->setVisible(hasModes);
        return hasModes || !temperatureModeCombo_->isHidden() || !humidityModeCombo_->isHidden();
    }
    case PageTemperatureAlarm:
    case PageHumidityAlarm: {
        const bool humidity = page == PageHumidityAlarm;
        if (!(humidity ? device_->newLogsHumidity() : device_->newLogsTemperature()))
            return false;
        const TabletDevice::Range& range = alarmRange(*device_, humidity);
        const AlarmBoxes& boxes = humidity ? humidityAlarm_ : temperatureAlarm_;
        for (QScrollBar* bar : {boxes.lowBar, boxes.highBar})
            bar->setRange(range.rawMin, range.rawMax);
        showThreshold(boxes.lowEdit, boxes.lowBar->value(), humidity);
        showThreshold(boxes.highEdit, boxes.highBar->value(), humidity);
        return true;
    }
    case PageDelay:
        startDate_->setVisible(!startAtOnce_->isChecked());
        startTime_->setVisible(!startAtOnce_->isChecked());
        calendarButton_->setVisible(!startAtOnce_->isChecked());
        return device_->isLogValid();
    case PageInterval:
        updateDuration();
        return device_->isLogValid();
    case PageRollover:
        if (!device_->isLogValid())
            return false;
        rolloverCombo_->setCurrentIndex(device_->newRollover() ? 1 : 0);
        on_cb_roll_type_currentIndexChanged(rolloverCombo_->currentIndex());
        return true;
    case PageSummary:
        return device_->isLogValid();
    case PageComment:
        return device_->isWritable();
    case PageWritePassword:
        return Settings::instance().passwordEnabled() && device_->supportsPasswords();
    case PageReadPassword:
        return writePasswordEnable_->isChecked();
    default:
        qDebug().noquote() << pageError;
        return true;
    }
}

bool SequenceForm::checkPage(int page)
{
    error_.clear();
    switch (page) {
    case PageClock:
    case PageMode:
    case PageSummary:
        return true;
    case PageTemperatureAlarm:
        error_ = device_->setNewTemperatureThresholds({temperatureAlarm_.lowBar->value(), temperatureAlarm_.highBar->value()});
        return error_.isEmpty();
    case PageHumidityAlarm:
        error_ = device_->setNewHumidityThresholds({humidityAlarm_.lowBar->value(), humidityAlarm_.highBar->value()});
        return error_.isEmpty();
    case PageDelay: {
        chosenStart_ = QDateTime(startDate_->date(), QTime(startTime_->time().hour(), startTime_->time().minute()));
        if (startAtOnce_->isChecked())
            return true;
        const QDateTime now = deviceNow();
        switch (MissionSchedule::checkDelayedStart(chosenStart_, now, device_->maxStartDelay())) {
        case MissionSchedule::DelayCheck::TooLate:
            error_ = MissionSchedule::tooLateText(now, device_->maxStartDelay());
            return false;
        case MissionSchedule::DelayCheck::InThePast:
            return askYesNo(QStringLiteral("Дата отложенного запуска не может быть меньше текущей даты.\n"
                                           "Начать измерения сразу?"));
        case MissionSchedule::DelayCheck::Accepted:
            return true;
        }
        return true;
    }
    case PageInterval: {
        const int interval = intervalSeconds();
        device_->setNewSecondsSampling(intervalSeconds_->isEnabled() ? 1 : 0);
        error_ = device_->setNewSampleInterval(interval);
        if (!error_.isEmpty())
            return false;
        if (interval < 60)
            return askYesNo(MissionWriter::shortIntervalQuestion());
        return true;
    }
    case PageRollover:
        if (!device_->setNewRollover(rolloverCombo_->currentIndex() > 0)) {
            error_ = QStringLiteral("Выбранный режим буфера не поддерживается данным регистратором");
            return false;
        }
        return true;
    case PageComment:
        if (comment_->text().size() > device_->maxCommentLength()) {
            error_ = QStringLiteral("Максимально допустимый размер комментария: %1").arg(device_->maxCommentLength());
            return false;
        }
        return true;
    case PageWritePassword:
        if (writePasswordEnable_->isChecked())
            error_ = missionPasswordError(writePassword1_->text(), writePassword2_->text());
        return error_.isEmpty();
    case PageReadPassword:
        if (readPasswordEnable_->isChecked())
            error_ = missionPasswordError(readPassword1_->text(), readPassword2_->text());
        return error_.isEmpty();
    case PageEnd:
        error_ = QStringLiteral("Ошибка: достигнута последняя страница");
        return false;
    default:
        qDebug().noquote() << pageError;
        error_ = QStringLiteral("Ошибка в работе программы № 428. Перезгрузите программу.");
        return false;
    }
}

void SequenceForm::refreshPage()
{
    if (!device_)
        return;
    switch (page_) {
    case PageClock: {
        QDateTime pcTime = QDateTime::currentDateTime();
        pcTime = pcTime.addMSecs(-pcTime.time().msec());
        if (device_->deviceTime() < device_->readTime())
            pcTime = pcTime.addMSecs(999);
        const bool stopped = device_->canStopClock() && device_->isClockStopped();
        const QDateTime deviceTime = stopped ? device_->deviceTime()
                                             : device_->deviceTime().addMSecs(device_->readTime().msecsTo(pcTime));
        deviceTimeEdit_->setText(deviceTime.toString(secondsFormat));
        pcTimeEdit_->setText(
            MissionWriter::computerTimeAt(utcOffset_->value(), pcTime).toString(secondsFormat));
        break;
    }
    case PageDelay:
        if (device_->isLogValid() && startAtOnce_->isChecked()) {
            const QDateTime now = deviceNow();
            startDate_->setDate(now.date());
            startTime_->setTime(now.time());
        }
        break;
    case PageSummary: {
        const QDateTime now = deviceNow();
        const QDateTime start = MissionSchedule::firstSampleTime(now, chosenStart_);
        summaryNow_->setText(now.toString(shortFormat));
        summaryStart_->setText(start.toString(shortFormat));
        summaryOverflow_->setText(
            start.addSecs(qint64(device_->newSampleInterval()) * device_->newLogCapacity()).toString(shortFormat));
        break;
    }
    default:
        break;
    }
}

void SequenceForm::on_ed_currDT_pcTZ_valueChanged(int)
{
    refreshPage();
}

void SequenceForm::on_bt_com_close_clicked()
{
    finish();
}

void SequenceForm::on_bt_com_pref_clicked()
{
    if (!device_)
        return;
    do {
        --page_;
    } while (page_ > 0 && !preparePage(page_));
    showPage(page_);
}

void SequenceForm::on_bt_com_next_clicked()
{
    if (!device_)
        return;
    if (!checkPage(page_)) {
        if (!error_.isEmpty())
            showMessage(error_, MessageCritical);
        return;
    }
    do {
        ++page_;
    } while (page_ < PageCount - 1 && !preparePage(page_));
    showPage(page_);
}

void SequenceForm::on_bt_com_start_clicked()
{
    if (!device_)
        return;
    TabletDevice* device = device_;
    MissionSettings settings;
    settings.syncClock = syncClock_->isChecked();
    settings.utcOffsetHours = utcOffset_->value();
    settings.startImmediately = startAtOnce_->isChecked();
    settings.start = chosenStart_;
    if (device->isWritable())
        settings.comment = comment_->text();
    if (Settings::instance().passwordEnabled() && writePasswordEnable_->isChecked()) {
        settings.readPassword = readPassword1_->text();
        settings.fullPassword = writePassword1_->text();
    }
    settings.backupFolder = MissionWriter::configuredBackupFolder();

    msgForm_->showWaitText(QStringLiteral("Идёт запись в регистратор...\nПожалуйста подождите"));
    const MissionResult result = MissionWriter(*device).start(settings);
    msgForm_->hideWaitText();
    if (result.ok()) {
        showMessage(MissionWriter::successText(result), MessageInformation);
        emit sg_updateDataDevice();
        finish();
        return;
    }
    showMessage(result.error, MessageCritical);
    // A failed backup wrote nothing: the user may cancel or try again.
    if (result.status == MissionResult::BackupFailed)
        return;
    emit sg_unselectDevice();
    finish();
}

void SequenceForm::showThreshold(QLineEdit* edit, int position, bool humidity)
{
    const TabletDevice::Range& range = alarmRange(*device_, humidity);
    double value = range.toValue ? range.toValue(position << range.thresholdShift) : double(position);
    if (range.clamp)
        value = std::clamp(value, range.min, range.max);
    const DisplayFormat& format = humidity ? humidityFormat() : temperatureFormat();
    edit->setText(QStringLiteral("%1 %2").arg(format.text(value), format.unitText()));
}

void SequenceForm::readThreshold(QLineEdit* edit, QScrollBar* bar, bool humidity)
{
    if (!device_)
        return;
    bool ok = false;
    const double typed = edit->text().section(QLatin1Char(' '), 0, 0).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    const TabletDevice::Range& range = alarmRange(*device_, humidity);
    if (ok && range.toRaw)
        bar->setValue(range.toRaw(humidity ? typed : temperatureFormat().fromUnit(typed)) >> range.thresholdShift);
    showThreshold(edit, bar->value(), humidity);
}

void SequenceForm::on_ed_tAlarm_low_editingFinished()
{
    readThreshold(temperatureAlarm_.lowEdit, temperatureAlarm_.lowBar, false);
}

void SequenceForm::on_ed_tAlarm_high_editingFinished()
{
    readThreshold(temperatureAlarm_.highEdit, temperatureAlarm_.highBar, false);
}

void SequenceForm::on_sb_tAlarm_low_valueChanged(int value)
{
    if (device_)
        showThreshold(temperatureAlarm_.lowEdit, value, false);
}

void SequenceForm::on_sb_tAlarm_high_valueChanged(int value)
{
    if (device_)
        showThreshold(temperatureAlarm_.highEdit, value, false);
}

void SequenceForm::on_ed_hAlarm_low_editingFinished()
{
    readThreshold(humidityAlarm_.lowEdit, humidityAlarm_.lowBar, true);
}

void SequenceForm::on_ed_hAlarm_high_editingFinished()
{
    readThreshold(humidityAlarm_.highEdit, humidityAlarm_.highBar, true);
}

void SequenceForm::on_sb_hAlarm_low_valueChanged(int value)
{
    if (device_)
        showThreshold(humidityAlarm_.lowEdit, value, true);
}

void SequenceForm::on_sb_hAlarm_high_valueChanged(int value)
{
    if (device_)
        showThreshold(humidityAlarm_.highEdit, value, true);
}

void SequenceForm::fillResolution(QComboBox* combo, QLabel* label, bool logs, const QStringList& names, bool high)
{
    const bool shown = logs && !names.isEmpty();
    combo->clear();
    if (shown) {
        combo->addItems(names);
        combo->setCurrentIndex(high ? 1 : 0);
    }
    combo->setVisible(shown);
    label->setVisible(shown);
}

void SequenceForm::on_cb_mMode_activated(int index)
{
    if (!device_)
        return;
    device_->setNewChannelMode(index);
    if (modeCombo_->count() > 0)
        modeCombo_->setCurrentIndex(device_->newChannelMode());
    fillResolution(temperatureModeCombo_, temperatureModeLabel_, device_->newLogsTemperature(),
                   device_->temperatureResolutionNames(), device_->newTemperatureHighResolution());
    fillResolution(humidityModeCombo_, humidityModeLabel_, device_->newLogsHumidity(),
                   device_->humidityResolutionNames(), device_->newHumidityHighResolution());
}

void SequenceForm::on_cb_tMode_activated(int index)
{
    if (!device_)
        return;
    device_->setNewTemperatureHighResolution(index);
    temperatureModeCombo_->setCurrentIndex(device_->newTemperatureHighResolution() ? 1 : 0);
}

void SequenceForm::on_cb_hMode_activated(int index)
{
    if (!device_)
        return;
    device_->setNewHumidityHighResolution(index);
    humidityModeCombo_->setCurrentIndex(device_->newHumidityHighResolution() ? 1 : 0);
}

void SequenceForm::on_cb_delay_without_toggled(bool checked)
{
    if (device_) {
        const QDateTime now = deviceNow();
        startDate_->setDate(now.date());
        startTime_->setTime(now.time());
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{startDate_, startTime_, calendarButton_}) {
        widget->setEnabled(!checked);
        if (page_ == PageDelay)
            widget->setVisible(!checked);
    }
}

void SequenceForm::updateDuration()
{
    if (!device_ || !device_->isLogValid())
        return;
    const MissionSchedule::Duration duration = MissionSchedule::logDuration(intervalSeconds(), device_->newLogCapacity());
    durationDays_->setValue(int(std::min<qint64>(duration.days, durationDays_->maximum())));
    durationHours_->setValue(duration.hours);
    durationMinutes_->setValue(duration.minutes);
    device_->setNewSecondsSampling(1);
    const bool seconds = intervalSeconds() <= device_->maxSampleInterval() && !device_->samplingModeNames().isEmpty();
    if (!seconds)
        intervalSeconds_->setValue(0);
    intervalSeconds_->setEnabled(seconds);
}

void SequenceForm::on_cb_roll_type_currentIndexChanged(int index)
{
    rolloverInfo_->setPlainText(index == 0 ? QStringLiteral("После переполнения, сохранение измерений прекращается.\n"
                                                            "Буфер содержит измерения с момента запуска регистратора.")
                                           : QStringLiteral("После переполнения, буфер начинает заполняться с начала.\n"
                                                            "Буфер содержит набор последних измерений."));
}

void SequenceForm::on_bt_showCalendar_clicked()
{
    calendarForm_->open(startDate_->date());
}

void SequenceForm::sl_calendarAnswer(const QDate& date)
{
    startDate_->setDate(date);
}

void SequenceForm::on_cb_passwordW_enable_toggled(bool checked)
{
    for (QLineEdit* edit : {writePassword1_, writePassword2_}) {
        edit->setEnabled(checked);
        if (!checked)
            edit->clear();
    }
    writeWarningCaption_->setVisible(checked);
    writeWarningText_->setVisible(checked);
}

void SequenceForm::on_cb_passwordR_enable_toggled(bool checked)
{
    for (QLineEdit* edit : {readPassword1_, readPassword2_}) {
        edit->setEnabled(checked);
        if (!checked)
            edit->clear();
    }
}
