#pragma once

#include "views/ClockComparison.h"

#include <QWidget>
#include <optional>

class TabletDevice;
namespace Ui {
class RealTimeForm;
}

/// The modal clock window: the logger clock beside the computer clock, refreshed every second.
class RealTimeForm : public QWidget
{
    Q_OBJECT
public:
    explicit RealTimeForm(QWidget* parent = nullptr);
    ~RealTimeForm() override;

    /// Shows the clock of `device` (borrowed; only its clock as read is kept); null hides the window.
    void setDevice(TabletDevice* device);

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_bt_close_clicked();

private:
    void refresh();
    void stop();

    Ui::RealTimeForm* m_ui;
    std::optional<ClockComparison> m_clock;
    int m_timerId = 0;
};
