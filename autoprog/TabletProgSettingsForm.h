#pragma once

#include "core/AutoProgSettings.h"

#include <QWidget>

class CalendarForm;
class DisplayFormat;
class QLineEdit;
namespace Ui {
class TabletProgSettingsForm;
}

/// Edits the preset automatic processing writes to every logger. The programming mode starts
/// as "Не выбрано" at every program start; the other fields keep their stored values.
class TabletProgSettingsForm : public QWidget
{
    Q_OBJECT
public:
    explicit TabletProgSettingsForm(QWidget* parent = nullptr);
    ~TabletProgSettingsForm() override;

    /// The preset in force.
    const AutoProgSettings& settings() const { return m_settings; }

    /// Fills the window from the preset and shows it.
    void open();

signals:
    void sg_settingsDone();

public slots:
    void sl_calendarAnswer(const QDate& date);

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void on_cb_progMode_activated(int index);
    void on_ed_tLow_editingFinished();
    void on_ed_tHigh_editingFinished();
    void on_cb_hEnable_clicked(bool checked);
    void on_ed_hLow_editingFinished();
    void on_ed_hHigh_editingFinished();
    void on_cb_mStartDtDisable_clicked(bool checked);
    void on_bt_mCalendar_clicked();
    void on_cb_cMode_activated(int index);
    void on_bt_apply_clicked();
    void on_bt_cancel_clicked();
    void on_ed_mPcTz_valueChanged(int offset);

private:
    /// Reads the number at the start of `edit` into `value` (through the format's unit), then
    /// writes the value back with its unit.
    static void readThreshold(QLineEdit* edit, const DisplayFormat& format, double& value);
    void writeThresholds();
    void refreshComputerTime();
    bool checksPass();
    void store();

    Ui::TabletProgSettingsForm* m_ui;
    CalendarForm* m_calendar;
    AutoProgSettings m_settings;
    double m_tLow = 0, m_tHigh = 0, m_hLow = 0, m_hHigh = 0;
    int m_timerId = 0;
};
