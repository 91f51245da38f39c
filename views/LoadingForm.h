#pragma once

#include "onewire/DeviceLoader.h"

#include <QWidget>

class TabletDevice;
namespace Ui {
class LoadingForm;
}

/// The progress window of a logger read: an application-modal window with a progress bar and
/// a cancel button, live while the memory is read chunk by chunk on the GUI thread.
class LoadingForm : public QWidget, private DeviceLoader::Observer
{
    Q_OBJECT
public:
    explicit LoadingForm(QWidget* parent = nullptr);
    ~LoadingForm() override;

    /// Reads `device` in full (null reads nothing).
    DeviceLoader::Result loadDevice(TabletDevice* device);
    /// Reads `device` in full within `operation`, which the caller holds on its line.
    DeviceLoader::Result loadDevice(TabletDevice& device, const OneWireSession::Operation& operation);
    /// The window as the progress of a read that another part of the program runs.
    DeviceLoader::Observer& progress() { return *this; }

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_bt_cancel_clicked();

private:
    void started() override;
    bool mayContinue() override;
    void progressed(int percent, bool complete) override;
    void finished() override;

    Ui::LoadingForm* m_ui;
    bool m_cancelled = false;
};
