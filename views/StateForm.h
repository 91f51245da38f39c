#pragma once

#include <QWidget>

class MsgForm;
class QLabel;
class StateForm_SetComment;
class TabletDevice;
namespace Ui {
class StateForm;
}

/// The state page: everything known about one logger (live or read from a file) in read-only
/// fields, with the commands that need a live logger.
class StateForm : public QWidget
{
    Q_OBJECT
public:
    explicit StateForm(QWidget* parent = nullptr);
    ~StateForm() override;

    /// Shows `device` (borrowed; null shows the empty state) and redraws every field.
    void setDevice(TabletDevice* device);

signals:
    void sg_showRealTime();
    void sg_startSequenceNewMission();
    void sg_stopCurrentDevice();
    void sg_updateDevice();
    void sg_unselectDevice();

public slots:
    void sl_commentComplite(QString comment);

private slots:
    void on_bt_state_showRealTime_clicked();
    void on_bt_mission_start_clicked();
    void on_bt_mission_stop_clicked();
    void on_bt_state_update_clicked();
    void on_bt_state_getVoltage_clicked();
    void on_bt_state_setComment_clicked();
    void on_bt_hibernate_off_clicked();
    void on_bt_hibernate_on_clicked();

private:
    void changeClock(bool stop);

    Ui::StateForm* m_ui;
    QLabel* m_calibrationWarning;
    TabletDevice* m_device = nullptr;
    StateForm_SetComment* m_commentForm;
    MsgForm* m_msgForm;
};
