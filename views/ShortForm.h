#pragma once

#include <QWidget>

class TabletDevice;
namespace Ui {
class ShortForm;
}

/// The summary page of the device view: state, clock and comment of the selected logger,
/// with buttons for the common commands.
class ShortForm : public QWidget
{
    Q_OBJECT
public:
    explicit ShortForm(QWidget* parent = nullptr);
    ~ShortForm() override;

    /// Shows `device` (borrowed; null shows the empty summary).
    void setDevice(TabletDevice* device);

signals:
    void sg_showStateForm(bool);
    void sg_showRealTime();
    void sg_startSequenceNewMission();
    void sg_stopCurrentDevice();
    void sg_updateDevice();

private slots:
    void on_bt_showState_clicked();
    void on_bt_realTime_clicked();
    void on_bt_start_clicked();
    void on_bt_stop_clicked();
    void on_bt_update_clicked();

private:
    Ui::ShortForm* m_ui;
};
