/*
 * A modal date-picker window. open preselects a date and shows the window; apply emits the
 * calendar's selected date and hides it; cancel hides it without emitting. The window is hidden
 * rather than destroyed, so the same instance can be opened again.
 */
#include "programming/CalendarForm.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CalendarForm::CalendarForm(QWidget* parent)
    : QWidget(parent)
    , m_calendar(new QCalendarWidget)
{
    setWindowTitle(QStringLiteral("Выбор даты начала измерений"));
    setWindowModality(Qt::ApplicationModal);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    // Dates outside 2000–2099 cannot be picked.
    m_calendar->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    m_calendar->setGridVisible(true);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setNavigationBarVisible(true);
    m_calendar->setDateEditEnabled(true);

    auto* apply = new QPushButton(QStringLiteral("Завершить выбор"));
    apply->setObjectName(QStringLiteral("bt_apply"));
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("bt_cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);
    resize(400, 300);
    // Binds each button to the on_<objectName>_clicked slot, so the object names set above must
    // match the slot names.
    QMetaObject::connectSlotsByName(this);
}

void CalendarForm::open(const QDate& date)
{
    m_calendar->setSelectedDate(date);
    show();
    raise();
}

void CalendarForm::on_bt_apply_clicked()
{
    emit sg_dateSelected(m_calendar->selectedDate());
    hide();
}

void CalendarForm::on_bt_cancel_clicked()
{
    hide();
}
