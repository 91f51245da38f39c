#include "programming/SequenceForm.h"

#include "core/DisplayFormat.h"
#include "core/Settings.h"
#include "mission/MissionSchedule.h"
#include "mission/MissionWriter.h"
#include "onewire/FailureText.h"
#include "onewire/TabletDevice.h"
#include "programming/CalendarForm.h"
#include "widgets/Messages.h"
#include "widgets/MsgForm.h"

#include <QCheckBox>
#include <QCloseEvent>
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

// The wizard's width unless a page needs more.
constexpr int kWidth = 648;
const QString shortFormat = QStringLiteral("yyyy-MM-dd HH:mm");
const QString secondsFormat = QStringLiteral("yyyy-MM-dd HH:mm [ss]");

template <typename T>
T* named(T* widget, const char* name)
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
    : QWidget(parent)
    , m_msgForm(new MsgForm)
    , m_calendarForm(new CalendarForm)
{
    setWindowTitle(QStringLiteral("Запуск новой миссии"));
    setWindowModality(Qt::ApplicationModal);
    buildForm();
    // One width for every page and every shown row, so the buttons never move under the pointer.
    setFixedWidth(std::max(kWidth, minimumSizeHint().width()));
    resize(width(), 221);
    QMetaObject::connectSlotsByName(this);
    connect(m_calendarForm, &CalendarForm::sg_dateSelected, this, &SequenceForm::sl_calendarAnswer);
}

SequenceForm::~SequenceForm()
{
    delete m_msgForm;
    delete m_calendarForm;
}

void SequenceForm::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(named(new QLabel(QStringLiteral("Настройка регистратора перед запуском:")), "lb_com_caption"));
    m_stack = named(new QStackedWidget, "stackedWidget");
    layout->addWidget(m_stack, 1);
    QFormLayout* form = nullptr;

    // 0: clock
    m_stack->addWidget(page("pg_currDT", QStringLiteral("Настройка времени:"), &form));
    m_deviceTimeEdit = readOnlyEdit("ed_currDT_deviceDT");
    m_pcTimeEdit = readOnlyEdit("ed_currDT_pcDT");
    m_utcOffset = named(new QSpinBox, "ed_currDT_pcTZ");
    m_utcOffset->setRange(-12, 12);
    m_utcOffset->setWrapping(true);
    m_syncClock = named(new QCheckBox(QStringLiteral("Установить время как на компьютере")), "cb_currDT_sinc");
    form->addRow(QStringLiteral("Время на регистраторе:"), m_deviceTimeEdit);
    auto* pcRow = new QHBoxLayout;
    pcRow->addWidget(m_pcTimeEdit, 1);
    pcRow->addWidget(new QLabel(QStringLiteral("UTC:")));
    pcRow->addWidget(m_utcOffset);
    form->addRow(QStringLiteral("Время на компьютере:"), pcRow);
    form->addRow(m_syncClock);

    // 1: measured quantities
    m_stack->addWidget(page("pg_mode", QStringLiteral("Настройка регистрируемых величин:"), &form));
    m_modeLabel = new QLabel(QStringLiteral("Регистрируемые величины:"));
    m_temperatureModeLabel = new QLabel(QStringLiteral("Измерение температуры:"));
    m_humidityModeLabel = new QLabel(QStringLiteral("Измерения влажности:"));
    m_modeCombo = named(new QComboBox, "cb_mMode");
    m_temperatureModeCombo = named(new QComboBox, "cb_tMode");
    m_humidityModeCombo = named(new QComboBox, "cb_hMode");
    form->addRow(m_modeLabel, m_modeCombo);
    form->addRow(m_temperatureModeLabel, m_temperatureModeCombo);
    form->addRow(m_humidityModeLabel, m_humidityModeCombo);

    // 2 and 3: alarm thresholds
    const auto alarmPage = [&](const char* name, const QString& title, const char* names[4]) {
        m_stack->addWidget(page(name, title, &form));
        AlarmBoxes boxes{named(new QLineEdit, names[0]), named(new QScrollBar(Qt::Horizontal), names[1]),
                         named(new QLineEdit, names[2]), named(new QScrollBar(Qt::Horizontal), names[3])};
        for (auto [edit, bar, text] :
             {std::make_tuple(boxes.lowEdit, boxes.lowBar, QStringLiteral("Нижний порог:")),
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
    m_temperatureAlarm = alarmPage("pg_tAlarm", QStringLiteral("Аварийные пороги температуры:"), temperatureNames);
    m_humidityAlarm = alarmPage("pg_hAlarm", QStringLiteral("Аварийные пороги  влажности:"), humidityNames);

    // 4: start
    m_stack->addWidget(page("pg_delay", QStringLiteral("Настройка задержки измерений:"), &form));
    auto* warning = new QLabel(QStringLiteral("ВНИМАНИЕ! Время указано согласно времени регистратора!"));
    warning->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_startAtOnce = named(new QCheckBox(QStringLiteral("Начать измерения сразу")), "cb_delay_without");
    m_startDate = named(new QDateEdit, "dt_delay_data");
    m_startDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_startDate->setDateTimeRange(QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                  QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)));
    m_startTime = named(new QTimeEdit, "dt_delay_time");
    m_startTime->setDisplayFormat(QStringLiteral("HH:mm"));
    m_calendarButton = named(new QPushButton(QStringLiteral("Открыть календарь")), "bt_showCalendar");
    form->addRow(warning);
    form->addRow(m_startAtOnce);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_startDate);
    dateRow->addWidget(m_calendarButton);
    dateRow->addStretch();
    form->addRow(QStringLiteral("Дата начала измерений:"), dateRow);
    form->addRow(QStringLiteral("Время начала измерений:"), m_startTime);

    // 5: interval and duration
    m_stack->addWidget(page("pg_interval", QStringLiteral("Период измерений:"), &form));
    m_intervalDays = spinBox("sb_interval_val_dd", 99);
    m_intervalHours = spinBox("sb_interval_val_hh", 23);
    m_intervalMinutes = spinBox("sb_interval_val_mm", 59);
    m_intervalSeconds = spinBox("sb_interval_val_ss", 59);
    m_durationDays = durationBox("sb_interval_len_dd", 99999);
    m_durationHours = durationBox("sb_interval_len_hh", 23);
    m_durationMinutes = durationBox("sb_interval_len_mm", 59);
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
                 unitRow({{QStringLiteral("Дни:"), m_intervalDays},
                          {QStringLiteral("Часы:"), m_intervalHours},
                          {QStringLiteral("Минуты:"), m_intervalMinutes},
                          {QStringLiteral("Секунды:"), m_intervalSeconds}}));
    form->addRow(QStringLiteral("Длительность измерений:"),
                 unitRow({{QStringLiteral("Дни:"), m_durationDays},
                          {QStringLiteral("Часы:"), m_durationHours},
                          {QStringLiteral("Минуты:"), m_durationMinutes}}));

    // 6: buffer mode
    m_stack->addWidget(page("pg_roll", QStringLiteral("Буфер измерений:"), &form));
    m_rolloverCombo = named(new QComboBox, "cb_roll_type");
    m_rolloverCombo->addItems({QStringLiteral("Однократный"), QStringLiteral("Кольцевой")});
    m_rolloverInfo = named(new QPlainTextEdit, "ed_roll_info");
    m_rolloverInfo->setReadOnly(true);
    m_rolloverInfo->setMaximumHeight(56);
    form->addRow(QStringLiteral("Режим работы:"), m_rolloverCombo);
    form->addRow(m_rolloverInfo);

    // 7: summary
    m_stack->addWidget(page("pg_measurement", QStringLiteral("Информация по измерениям:"), &form));
    m_summaryNow = readOnlyEdit("ed_measurement_currDT");
    m_summaryStart = readOnlyEdit("ed_measurement_startDT");
    m_summaryOverflow = readOnlyEdit("ed_measurement_overDT");
    form->addRow(QStringLiteral("Время регистратора:"), m_summaryNow);
    form->addRow(QStringLiteral("Время начала измерений:"), m_summaryStart);
    form->addRow(QStringLiteral("Время переполнения буфера:"), m_summaryOverflow);

    // 8: comment
    m_stack->addWidget(page("pg_comment", QString(), &form));
    m_comment = named(new QLineEdit, "ed_comment_text");
    form->addRow(QStringLiteral("Комментарий:"), m_comment);

    // 9 and 10: passwords
    const auto passwordEdit = [](const char* name) {
        auto* edit = named(new QLineEdit, name);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    m_stack->addWidget(page("pg_passwordW", QString(), &form));
    m_writePasswordEnable
        = named(new QCheckBox(QStringLiteral("Установить пароль на редактирование")), "cb_passwordW_enable");
    m_writeWarningCaption = new QLabel(QStringLiteral("ВНИМАНИЕ!"));
    m_writeWarningText = new QLabel(
        QStringLiteral("В случае утери пароля, восстановление доступа к редактированию будет невозможно!"));
    for (QLabel* label : {m_writeWarningCaption, m_writeWarningText})
        label->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_writeWarningText->setWordWrap(true);
    m_writePassword1 = passwordEdit("ed_passwordW_input1");
    m_writePassword2 = passwordEdit("ed_passwordW_input2");
    form->addRow(m_writePasswordEnable);
    form->addRow(m_writeWarningCaption, m_writeWarningText);
    form->addRow(QStringLiteral("Введите пароль:"), m_writePassword1);
    form->addRow(QStringLiteral("Повторите пароль:"), m_writePassword2);

    m_stack->addWidget(page("pg_passwordR", QString(), &form));
    m_readPasswordEnable = named(new QCheckBox(QStringLiteral("Установить пароль на чтение")), "cb_passwordR_enable");
    m_readPassword1 = passwordEdit("ed_passwordR_input1");
    m_readPassword2 = passwordEdit("ed_passwordR_input2");
    form->addRow(m_readPasswordEnable);
    form->addRow(QStringLiteral("Введите пароль:"), m_readPassword1);
    form->addRow(QStringLiteral("Повторите пароль:"), m_readPassword2);

    // 11: end
    m_stack->addWidget(page("pg_fin", QString(), &form));
    form->addRow(new QLabel(QStringLiteral("Настройка завершена")));
    form->addRow(new QLabel(QStringLiteral("Для запуска регистратора нажмите кнопку: \"Запуск\"")));

    auto* buttons = new QHBoxLayout;
    m_closeButton = named(new QPushButton(QStringLiteral("Отмена")), "bt_com_close");
    m_prevButton = named(new QPushButton(QStringLiteral("<- Назад")), "bt_com_pref");
    m_nextButton = named(new QPushButton(QStringLiteral("Вперёд ->")), "bt_com_next");
    m_startButton = named(new QPushButton(QStringLiteral("Запуск")), "bt_com_start");
    buttons->addWidget(m_closeButton);
    buttons->addStretch();
    buttons->addWidget(m_prevButton);
    buttons->addWidget(m_nextButton);
    buttons->addWidget(m_startButton);
    layout->addLayout(buttons);
}

void SequenceForm::setDevice(TabletDevice* device)
{
    finish();
    if (!device)
        return;
    // The line stays held while the wizard is open: no poll drops the logger and no other
    // command reaches it until the wizard closes.
    m_operation = std::make_unique<OneWireSession::Operation>(device->session);
    if (!m_operation->granted()) {
        m_operation.reset();
        showMessage(FailureText::lineBusy(), MessageCritical);
        return;
    }
    m_device = device;
    m_utcOffset->setValue(QDateTime::currentDateTime().offsetFromUtc() / 3600);
    m_syncClock->setChecked(true);
    m_startAtOnce->setChecked(true);
    on_cb_delay_without_toggled(true);
    m_intervalDays->setValue(0);
    m_intervalHours->setValue(0);
    m_intervalMinutes->setValue(5);
    m_intervalSeconds->setValue(0);
    m_syncClock->setEnabled(m_device->deviceTime().isValid());

    const auto setAlarm = [this](const AlarmBoxes& boxes, const TabletDevice::Range& range,
                                 const TabletDevice::Thresholds& thresholds) {
        for (QScrollBar* bar : {boxes.lowBar, boxes.highBar})
            bar->setRange(range.rawMin, range.rawMax);
        boxes.lowBar->setValue(thresholds.low);
        boxes.highBar->setValue(thresholds.high);
    };
    setAlarm(m_temperatureAlarm, m_device->temperatureRange(), m_device->temperatureThresholds());
    setAlarm(m_humidityAlarm, m_device->humidityRange(), m_device->humidityThresholds());

    m_comment->setText(m_device->comment());
    m_writePasswordEnable->setChecked(false);
    m_readPasswordEnable->setChecked(false);
    on_cb_passwordW_enable_toggled(false);
    on_cb_passwordR_enable_toggled(false);

    m_page = MissionFlow::PageClock;
    preparePage(m_page);
    showPage(m_page);
    if (!m_timerId)
        m_timerId = startTimer(1000, Qt::CoarseTimer);
    show();
    raise();
}

void SequenceForm::finish()
{
    m_device = nullptr;
    m_operation.reset();
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_calendarForm->hide();
    hide();
}

void SequenceForm::closeEvent(QCloseEvent* event)
{
    finish();
    QWidget::closeEvent(event);
}

void SequenceForm::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId && m_device)
        refreshPage();
}

QDateTime SequenceForm::deviceNow() const
{
    return MissionWriter::deviceNow(*m_device, m_syncClock->isChecked(), m_utcOffset->value(),
                                    QDateTime::currentDateTime());
}

int SequenceForm::intervalSeconds() const
{
    return MissionSchedule::intervalSeconds(m_intervalDays->value(), m_intervalHours->value(),
                                            m_intervalMinutes->value(), m_intervalSeconds->value());
}

void SequenceForm::showPage(int page)
{
    m_stack->setCurrentIndex(page);
    m_prevButton->setEnabled(page > 0);
    m_nextButton->setEnabled(page < MissionFlow::PageCount - 1);
    m_startButton->setEnabled(page == MissionFlow::PageCount - 1);
    refreshPage();
}

MissionPlan SequenceForm::plan() const
{
    MissionPlan plan;
    if (m_modeCombo->count() > 0)
        plan.channelMode = TabletDevice::ChannelMode(m_modeCombo->currentIndex());
    if (!m_temperatureModeCombo->isHidden())
        plan.temperatureHighResolution = m_temperatureModeCombo->currentIndex() == 1;
    if (!m_humidityModeCombo->isHidden())
        plan.humidityHighResolution = m_humidityModeCombo->currentIndex() == 1;
    plan.temperature.positions
        = TabletDevice::Thresholds{m_temperatureAlarm.lowBar->value(), m_temperatureAlarm.highBar->value()};
    plan.humidity.positions
        = TabletDevice::Thresholds{m_humidityAlarm.lowBar->value(), m_humidityAlarm.highBar->value()};
    plan.intervalSeconds = intervalSeconds();
    plan.rollover = m_rolloverCombo->currentIndex() > 0;
    plan.writer.syncClock = m_syncClock->isChecked();
    plan.writer.utcOffsetHours = m_utcOffset->value();
    plan.writer.startImmediately = m_startAtOnce->isChecked();
    plan.writer.start = QDateTime(m_startDate->date(), QTime(m_startTime->time().hour(), m_startTime->time().minute()));
    if (m_device && m_device->isWritable())
        plan.writer.comment = m_comment->text();
    if (Settings::instance().passwordEnabled() && m_writePasswordEnable->isChecked()) {
        plan.writer.fullPassword = m_writePassword1->text();
        plan.fullPasswordAgain = m_writePassword2->text();
        plan.writer.readPassword = m_readPassword1->text();
        if (m_readPasswordEnable->isChecked())
            plan.readPasswordAgain = m_readPassword2->text();
    }
    plan.writer.backupFolder = MissionWriter::configuredBackupFolder();
    return plan;
}

MissionFlow SequenceForm::flow() const
{
    return MissionFlow(*m_device, Settings::instance().passwordEnabled());
}

void SequenceForm::preparePage(int page)
{
    switch (page) {
    case MissionFlow::PageMode: {
        m_modeCombo->clear();
        m_modeCombo->addItems(m_device->channelModeNames());
        const bool hasModes = m_modeCombo->count() > 0;
        showChannels();
        m_modeLabel->setVisible(hasModes);
        m_modeCombo->setVisible(hasModes);
        break;
    }
    case MissionFlow::PageTemperatureAlarm:
    case MissionFlow::PageHumidityAlarm: {
        const bool humidity = page == MissionFlow::PageHumidityAlarm;
        const TabletDevice::Range& range = alarmRange(*m_device, humidity);
        const AlarmBoxes& boxes = humidity ? m_humidityAlarm : m_temperatureAlarm;
        for (QScrollBar* bar : {boxes.lowBar, boxes.highBar})
            bar->setRange(range.rawMin, range.rawMax);
        showThreshold(boxes.lowEdit, boxes.lowBar->value(), humidity);
        showThreshold(boxes.highEdit, boxes.highBar->value(), humidity);
        break;
    }
    case MissionFlow::PageDelay:
        m_startDate->setVisible(!m_startAtOnce->isChecked());
        m_startTime->setVisible(!m_startAtOnce->isChecked());
        m_calendarButton->setVisible(!m_startAtOnce->isChecked());
        break;
    case MissionFlow::PageInterval:
        updateDuration();
        break;
    case MissionFlow::PageRollover:
        m_rolloverCombo->setCurrentIndex(m_device->newRollover() ? 1 : 0);
        on_cb_roll_type_currentIndexChanged(m_rolloverCombo->currentIndex());
        break;
    default:
        break;
    }
}

void SequenceForm::refreshPage()
{
    if (!m_device)
        return;
    switch (m_page) {
    case MissionFlow::PageClock: {
        QDateTime pcTime = QDateTime::currentDateTime();
        pcTime = pcTime.addMSecs(-pcTime.time().msec());
        if (m_device->deviceTime() < m_device->readTime())
            pcTime = pcTime.addMSecs(999);
        const bool stopped = m_device->canStopClock() && m_device->isClockStopped();
        const QDateTime deviceTime
            = stopped ? m_device->deviceTime() : m_device->deviceTime().addMSecs(m_device->readTime().msecsTo(pcTime));
        m_deviceTimeEdit->setText(deviceTime.toString(secondsFormat));
        m_pcTimeEdit->setText(MissionWriter::computerTimeAt(m_utcOffset->value(), pcTime).toString(secondsFormat));
        break;
    }
    case MissionFlow::PageDelay:
        if (m_device->isLogValid() && m_startAtOnce->isChecked()) {
            const QDateTime now = deviceNow();
            m_startDate->setDate(now.date());
            m_startTime->setTime(now.time());
        }
        break;
    case MissionFlow::PageSummary: {
        const QDateTime now = deviceNow();
        const QDateTime start = MissionSchedule::firstSampleTime(now, plan().writer.start);
        m_summaryNow->setText(now.toString(shortFormat));
        m_summaryStart->setText(start.toString(shortFormat));
        m_summaryOverflow->setText(
            start.addSecs(qint64(m_device->newSampleInterval()) * m_device->newLogCapacity()).toString(shortFormat));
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
    if (!m_device)
        return;
    m_page = flow().previous(m_page, plan());
    preparePage(m_page);
    showPage(m_page);
}

void SequenceForm::on_bt_com_next_clicked()
{
    if (!m_device)
        return;
    const MissionFlow::Check check = flow().check(m_page, plan(), QDateTime::currentDateTime());
    if (check.outcome == MissionFlow::Check::Fail) {
        if (!check.text.isEmpty())
            showMessage(check.text, MessageCritical);
        return;
    }
    if (check.outcome == MissionFlow::Check::Ask && !askYesNo(check.text))
        return;
    m_page = flow().next(m_page, plan());
    preparePage(m_page);
    showPage(m_page);
}

void SequenceForm::on_bt_com_start_clicked()
{
    if (!m_device)
        return;
    TabletDevice* device = m_device;
    // The pages have handed the plan's choices to the device; the writer does the rest.
    const MissionPlan plan = this->plan();

    MissionFeedback feedback;
    feedback.readProgress = m_readProgress;
    feedback.writing
        = [this] { m_msgForm->showWaitText(QStringLiteral("Идёт запись в регистратор...\nПожалуйста подождите")); };
    const MissionResult result = MissionWriter(*device, *m_operation, feedback).start(plan.writer);
    m_msgForm->hideWaitText();
    if (result.ok()) {
        showMessage(MissionWriter::successText(result), MessageInformation);
        emit sg_updateDataDevice();
        finish();
        return;
    }
    showMessage(result.error, MessageCritical);
    // A backup that could not be saved wrote nothing and kept the data read: the user may cancel
    // or try again. After a failed read the logger is read afresh, as after a failed write.
    if (result.status == MissionResult::BackupFailed)
        return;
    // The line is let go first: the device view reads afresh.
    finish();
    emit sg_unselectDevice();
}

void SequenceForm::showThreshold(QLineEdit* edit, int position, bool humidity)
{
    const TabletDevice::Range& range = alarmRange(*m_device, humidity);
    double value = range.toValue ? range.toValue(position << range.thresholdShift) : double(position);
    if (range.clamp)
        value = std::clamp(value, range.min, range.max);
    const DisplayFormat& format = humidity ? humidityFormat() : temperatureFormat();
    edit->setText(QStringLiteral("%1 %2").arg(format.text(value), format.unitText()));
}

void SequenceForm::readThreshold(QLineEdit* edit, QScrollBar* bar, bool humidity)
{
    if (!m_device)
        return;
    bool ok = false;
    const double typed
        = edit->text().section(QLatin1Char(' '), 0, 0).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    const TabletDevice::Range& range = alarmRange(*m_device, humidity);
    // The edit then shows the value the logger will hold: a limit rounds toward the inside of the band.
    const bool low = edit == m_temperatureAlarm.lowEdit || edit == m_humidityAlarm.lowEdit;
    if (ok && range.toRaw)
        bar->setValue(range.thresholdCode(humidity ? typed : temperatureFormat().fromUnit(typed), low));
    showThreshold(edit, bar->value(), humidity);
}

void SequenceForm::on_ed_tAlarm_low_editingFinished()
{
    readThreshold(m_temperatureAlarm.lowEdit, m_temperatureAlarm.lowBar, false);
}

void SequenceForm::on_ed_tAlarm_high_editingFinished()
{
    readThreshold(m_temperatureAlarm.highEdit, m_temperatureAlarm.highBar, false);
}

void SequenceForm::on_sb_tAlarm_low_valueChanged(int value)
{
    if (m_device)
        showThreshold(m_temperatureAlarm.lowEdit, value, false);
}

void SequenceForm::on_sb_tAlarm_high_valueChanged(int value)
{
    if (m_device)
        showThreshold(m_temperatureAlarm.highEdit, value, false);
}

void SequenceForm::on_ed_hAlarm_low_editingFinished()
{
    readThreshold(m_humidityAlarm.lowEdit, m_humidityAlarm.lowBar, true);
}

void SequenceForm::on_ed_hAlarm_high_editingFinished()
{
    readThreshold(m_humidityAlarm.highEdit, m_humidityAlarm.highBar, true);
}

void SequenceForm::on_sb_hAlarm_low_valueChanged(int value)
{
    if (m_device)
        showThreshold(m_humidityAlarm.lowEdit, value, true);
}

void SequenceForm::on_sb_hAlarm_high_valueChanged(int value)
{
    if (m_device)
        showThreshold(m_humidityAlarm.highEdit, value, true);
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

void SequenceForm::applyChannels()
{
    if (!m_device)
        return;
    plan().check(MissionPlan::Channels, *m_device, QDateTime::currentDateTime());
    showChannels();
}

void SequenceForm::showChannels()
{
    if (m_modeCombo->count() > 0)
        m_modeCombo->setCurrentIndex(m_device->newChannelMode());
    fillResolution(m_temperatureModeCombo, m_temperatureModeLabel, m_device->newLogsTemperature(),
                   m_device->temperatureResolutionNames(), m_device->newTemperatureHighResolution());
    fillResolution(m_humidityModeCombo, m_humidityModeLabel, m_device->newLogsHumidity(),
                   m_device->humidityResolutionNames(), m_device->newHumidityHighResolution());
}

void SequenceForm::on_cb_mMode_activated(int)
{
    applyChannels();
}

void SequenceForm::on_cb_tMode_activated(int)
{
    applyChannels();
}

void SequenceForm::on_cb_hMode_activated(int)
{
    applyChannels();
}

void SequenceForm::on_cb_delay_without_toggled(bool checked)
{
    if (m_device) {
        const QDateTime now = deviceNow();
        m_startDate->setDate(now.date());
        m_startTime->setTime(now.time());
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{m_startDate, m_startTime, m_calendarButton}) {
        widget->setEnabled(!checked);
        if (m_page == MissionFlow::PageDelay)
            widget->setVisible(!checked);
    }
}

void SequenceForm::updateDuration()
{
    if (!m_device || !m_device->isLogValid())
        return;
    const MissionSchedule::Duration duration
        = MissionSchedule::logDuration(intervalSeconds(), m_device->newLogCapacity());
    m_durationDays->setValue(int(std::min<qint64>(duration.days, m_durationDays->maximum())));
    m_durationHours->setValue(duration.hours);
    m_durationMinutes->setValue(duration.minutes);
    const bool seconds = MissionPlan::countsInSeconds(*m_device, intervalSeconds());
    if (!seconds)
        m_intervalSeconds->setValue(0);
    m_intervalSeconds->setEnabled(seconds);
}

void SequenceForm::on_cb_roll_type_currentIndexChanged(int index)
{
    m_rolloverInfo->setPlainText(index == 0
                                     ? QStringLiteral("После переполнения, сохранение измерений прекращается.\n"
                                                      "Буфер содержит измерения с момента запуска регистратора.")
                                     : QStringLiteral("После переполнения, буфер начинает заполняться с начала.\n"
                                                      "Буфер содержит набор последних измерений."));
}

void SequenceForm::on_bt_showCalendar_clicked()
{
    m_calendarForm->open(m_startDate->date());
}

void SequenceForm::sl_calendarAnswer(const QDate& date)
{
    m_startDate->setDate(date);
}

void SequenceForm::on_cb_passwordW_enable_toggled(bool checked)
{
    for (QLineEdit* edit : {m_writePassword1, m_writePassword2}) {
        edit->setEnabled(checked);
        if (!checked)
            edit->clear();
    }
    m_writeWarningCaption->setVisible(checked);
    m_writeWarningText->setVisible(checked);
}

void SequenceForm::on_cb_passwordR_enable_toggled(bool checked)
{
    for (QLineEdit* edit : {m_readPassword1, m_readPassword2}) {
        edit->setEnabled(checked);
        if (!checked)
            edit->clear();
    }
}
