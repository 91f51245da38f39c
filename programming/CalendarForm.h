#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;

/// The date picker of a delayed mission start.
class CalendarForm : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarForm(QWidget* parent = nullptr);

    /// Shows the window with `date` selected.
    void open(const QDate& date);

signals:
    void sg_dateSelected(const QDate& date);

private slots:
    void on_bt_apply_clicked();
    void on_bt_cancel_clicked();

private:
    QCalendarWidget* m_calendar;
};
