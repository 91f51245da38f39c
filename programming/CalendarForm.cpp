#include "programming/CalendarForm.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CalendarForm::CalendarForm(QWidget* parent)
    : QWidget(parent), calendar_(new QCalendarWidget)
{
    setWindowTitle(QStringLiteral("Выбор даты начала измерений"));
    setWindowModality(Qt::ApplicationModal);
    resize(400, 300);
    calendar_->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    calendar_->setGridVisible(true);
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setNavigationBarVisible(true);
    calendar_->setDateEditEnabled(true);

    auto* done = new QPushButton(QStringLiteral("Завершить выбор"));
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(done);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->addLayout(buttons);

    connect(done, &QPushButton::clicked, this, [this] {
        hide();
        emit sg_dateSelected(calendar_->selectedDate());
    });
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
}

void CalendarForm::open(const QDate& date)
{
    calendar_->setSelectedDate(date);
    show();
}
