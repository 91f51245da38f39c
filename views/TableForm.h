#pragma once

#include <QWidget>

class TabletDevice;
namespace Ui {
class TableForm;
}

/// The alarm table page: the periods in which a logger's samples left its alarm limits, as the
/// logger (live or a file's snapshot) lists them.
class TableForm : public QWidget
{
    Q_OBJECT
public:
    explicit TableForm(QWidget* parent = nullptr);
    ~TableForm() override;

    /// Shows the alarm table of `device` (borrowed); null or a logger without one clears.
    void setDevice(TabletDevice* device);

signals:
    /// The user asks to read the logger again.
    void sg_updateDevice();

private slots:
    void on_bt_update_clicked();

private:
    void fill();

    Ui::TableForm* m_ui;
    TabletDevice* m_device = nullptr;
};
