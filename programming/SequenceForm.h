#pragma once

#include <QDateTime>
#include <QWidget>

class CalendarForm;
class MsgForm;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class TabletDevice;

/// The page-by-page window that sets up a new mission on one logger: each page hands the
/// user's choice to the device object, which checks it; "Запуск" has the mission writer put
/// the mission on the logger. Pages the logger does not offer are skipped.
class SequenceForm : public QWidget {
    Q_OBJECT
public:
    enum Page {
        PageClock, PageMode, PageTemperatureAlarm, PageHumidityAlarm, PageDelay, PageInterval, PageRollover,
        PageSummary, PageComment, PageWritePassword, PageReadPassword, PageEnd, PageCount
    };

    explicit SequenceForm(QWidget* parent = nullptr);
    ~SequenceForm() override;

    /// Opens the wizard on `device` at the first page; null hides it.
    void setDevice(TabletDevice* device);
    int currentPage() const { return page_; }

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
    void on_cb_mMode_activated(int index);
    void on_cb_tMode_activated(int index);
    void on_cb_hMode_activated(int index);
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

private:
    /// One alarm quantity's edits, scroll bars and conversions.
    struct AlarmBoxes {
        QLineEdit* lowEdit;
        QScrollBar* lowBar;
        QLineEdit* highEdit;
        QScrollBar* highBar;
    };

    void buildForm();
    QDateTime deviceNow() const;
    bool preparePage(int page);
    bool checkPage(int page);
    void refreshPage();
    void showPage(int page);
    void updateDuration();
    int intervalSeconds() const;
    void showThreshold(QLineEdit* edit, int position, bool humidity);
    void readThreshold(QLineEdit* edit, QScrollBar* bar, bool humidity);
    void fillResolution(QComboBox* combo, QLabel* label, bool logs, const QStringList& names, bool high);
    /// Hides the wizard and forgets the device.
    void finish();

    TabletDevice* device_ = nullptr;
    int page_ = 0;
    QString error_;
    QDateTime chosenStart_;
    int timerId_ = 0;
    MsgForm* msgForm_;
    CalendarForm* calendarForm_;

    QStackedWidget* stack_;
    QPushButton *closeButton_, *prevButton_, *nextButton_, *startButton_;
    QLineEdit *deviceTimeEdit_, *pcTimeEdit_;
    QSpinBox* utcOffset_;
    QCheckBox* syncClock_;
    QLabel *modeLabel_, *temperatureModeLabel_, *humidityModeLabel_;
    QComboBox *modeCombo_, *temperatureModeCombo_, *humidityModeCombo_;
    AlarmBoxes temperatureAlarm_, humidityAlarm_;
    QCheckBox* startAtOnce_;
    QDateEdit* startDate_;
    QTimeEdit* startTime_;
    QPushButton* calendarButton_;
    QSpinBox *intervalDays_, *intervalHours_, *intervalMinutes_, *intervalSeconds_;
    QSpinBox *durationDays_, *durationHours_, *durationMinutes_;
    QComboBox* rolloverCombo_;
    QPlainTextEdit* rolloverInfo_;
    QLineEdit *summaryNow_, *summaryStart_, *summaryOverflow_;
    QLineEdit* comment_;
    QCheckBox* writePasswordEnable_;
    QLabel *writeWarningCaption_, *writeWarningText_;
    QLineEdit *writePassword1_, *writePassword2_;
    QCheckBox* readPasswordEnable_;
    QLineEdit *readPassword1_, *readPassword2_;
};
