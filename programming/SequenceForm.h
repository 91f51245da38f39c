#pragma once

#include "mission/MissionFlow.h"
#include "mission/MissionPlan.h"
#include "onewire/DeviceLoader.h"
#include "onewire/OneWireSession.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

class CalendarForm;
namespace Ui {
class SequenceForm;
}
class MsgForm;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class TabletDevice;

/// The page-by-page window that sets up a new mission on one logger: the pages fill a mission
/// plan whose steps hand each choice to the device object, which checks it (the page rules are
/// MissionFlow's); "Запуск" has the mission writer put the mission on the logger. Pages the
/// logger does not offer are skipped.
class SequenceForm : public QWidget
{
    Q_OBJECT
public:
    explicit SequenceForm(QWidget* parent = nullptr);
    ~SequenceForm() override;

    /// Opens the wizard on `device` at the first page, holding its line until the wizard closes
    /// (refused with a message when another operation holds it); null hides it.
    void setDevice(TabletDevice* device);
    /// The progress window of the read before the start's backup (borrowed; null: not shown).
    void setReadProgress(DeviceLoader::Observer* progress) { m_readProgress = progress; }
    int currentPage() const { return m_page; }

signals:
    void sg_updateDataDevice();
    void sg_unselectDevice();

private slots:
    void on_ed_currDT_pcTZ_valueChanged(int value);
    void on_bt_com_close_clicked();
    void on_bt_com_pref_clicked();
    void on_bt_com_next_clicked();
    void on_bt_com_start_clicked();
    void on_ed_tAlarm_low_editingFinished();
    void on_ed_tAlarm_high_editingFinished();
    void on_sb_tAlarm_low_valueChanged(int value);
    void on_sb_tAlarm_high_valueChanged(int value);
    void on_ed_hAlarm_low_editingFinished();
    void on_ed_hAlarm_high_editingFinished();
    void on_sb_hAlarm_low_valueChanged(int value);
    void on_sb_hAlarm_high_valueChanged(int value);
    void on_cb_mMode_activated(int);
    void on_cb_tMode_activated(int);
    void on_cb_hMode_activated(int);
    void on_cb_delay_without_toggled(bool checked);
    void on_sb_interval_val_dd_editingFinished() { updateDuration(); }
    void on_sb_interval_val_hh_editingFinished() { updateDuration(); }
    void on_sb_interval_val_mm_editingFinished() { updateDuration(); }
    void on_sb_interval_val_ss_editingFinished() { updateDuration(); }
    void on_sb_interval_val_dd_valueChanged(int) { updateDuration(); }
    void on_sb_interval_val_hh_valueChanged(int) { updateDuration(); }
    void on_sb_interval_val_mm_valueChanged(int) { updateDuration(); }
    void on_sb_interval_val_ss_valueChanged(int) { updateDuration(); }
    void on_cb_roll_type_currentIndexChanged(int index);
    void on_bt_showCalendar_clicked();
    void on_cb_passwordW_enable_toggled(bool checked);
    void on_cb_passwordR_enable_toggled(bool checked);
    void sl_calendarAnswer(const QDate& date);

protected:
    void timerEvent(QTimerEvent* event) override;
    /// Closed by its window frame: lets the line go as "Отмена" does.
    void closeEvent(QCloseEvent* event) override;

private:
    /// One alarm quantity's edits, scroll bars and conversions.
    struct AlarmBoxes
    {
        QLineEdit* lowEdit;
        QScrollBar* lowBar;
        QLineEdit* highEdit;
        QScrollBar* highBar;
    };

    QDateTime deviceNow() const;
    /// The choices the pages hold, as the plan of the new mission.
    MissionPlan plan() const;
    /// The page rules on the open device.
    MissionFlow flow() const;
    /// Applies the channel and resolution choices and shows what the device took.
    void applyChannels();
    /// Selects the device's channel mode and resolutions in the combos.
    void showChannels();
    /// Fills the widgets of `page` from the device.
    void preparePage(int page);
    void refreshPage();
    void showPage(int page);
    void updateDuration();
    int intervalSeconds() const;
    void showThreshold(QLineEdit* edit, int position, bool humidity);
    void readThreshold(QLineEdit* edit, QScrollBar* bar, bool humidity);
    void fillResolution(QComboBox* combo, QLabel* label, bool logs, const QStringList& names, bool high);
    /// Hides the wizard, forgets the device and lets the line go.
    void finish();

    std::unique_ptr<Ui::SequenceForm> m_ui;
    TabletDevice* m_device = nullptr;
    std::unique_ptr<OneWireSession::Operation> m_operation;
    int m_page = 0;
    int m_timerId = 0;
    MsgForm* m_msgForm;
    CalendarForm* m_calendarForm;
    DeviceLoader::Observer* m_readProgress = nullptr;
    AlarmBoxes m_temperatureAlarm{}, m_humidityAlarm{};
};
