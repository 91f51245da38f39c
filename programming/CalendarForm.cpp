#include "programming/CalendarForm.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CalendarForm::CalendarForm(QWidget* parent) : QWidget(parent), calendar_(new QCalendarWidget)
{
    setWindowTitle(QStringLiteral("Выбор даты начала измерений"));
    setWindowModality(Qt::ApplicationModal);
    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    calendar_->setGridVisible(true);
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setNavigationBarVisible(true);
    calendar_->setDateEditEnabled(true);

    auto* apply = new QPushButton(QStringLiteral("Завершить выбор"));
    apply->setObjectName(QStringLiteral("bt_apply"));
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("bt_cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->addLayout(buttons);
    resize(400, 300);
    QMetaObject::connectSlotsByName(this);
}

void CalendarForm::open(const QDate& date)
{
    calendar_->setSelectedDate(date);
    show();
    raise();
}

void CalendarForm::on_bt_apply_clicked()
{
    emit sg_dateSelected(calendar_->selectedDate());
    hide();
}

void CalendarForm::on_bt_cancel_clicked()
{
    hide();
}
