#pragma once

#include "core/AutoSaveSettings.h"

#include <QWidget>

namespace Ui {
class TabletSaveSettingsForm;
}

/// Edits what automatic processing saves of every logger and where.
class TabletSaveSettingsForm : public QWidget
{
    Q_OBJECT
public:
    explicit TabletSaveSettingsForm(QWidget* parent = nullptr);
    ~TabletSaveSettingsForm() override;

    /// The save choices in force: the stored ones, with the default folder for a missing one.
    const AutoSaveSettings& settings() const { return m_settings; }
    /// "~/KVMorvane/Autosave".
    static QString defaultPath();

    /// Fills the window from the choices in force and shows it.
    void open();

signals:
    void sg_settingsDone();

private slots:
    void on_bt_changePath_clicked();
    void on_bt_openPath_clicked();
    void on_bt_apply_clicked();
    void on_bt_cancel_clicked();

private:
    /// True when the path in the field may be used; may create it or fall back to the default.
    bool checkPath();

    Ui::TabletSaveSettingsForm* m_ui;
    AutoSaveSettings m_settings;
};
