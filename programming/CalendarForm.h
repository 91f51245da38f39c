#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;

/// Picks the date of a delayed mission start.
class CalendarForm : public QWidget {
    Q_OBJECT
public:
    explicit CalendarForm(QWidget* parent = nullptr);

    /// Selects `date` and shows the window.
    void open(const QDate& date);

signals:
    /// "Завершить выбор" with the selected date.
    void sg_dateSelected(const QDate& date);

private:
    QCalendarWidget* calendar_;
};
