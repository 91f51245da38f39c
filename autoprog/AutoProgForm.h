#pragma once

#include "mission/AutoProcessor.h"
#include "views/AutoProcessingPage.h"

class CommentProgForm;
class LoadingForm;
class MsgForm;
class ResultSounds;
class TabletProgSettingsForm;
class TabletSaveSettingsForm;
class WrappingDelegate;
namespace Ui {
class AutoProgForm;
}

/// The automatic-processing page of the device view: each newly touched logger is read, saved
/// and programmed with the preset, one table row per step and a sound per logger.
class AutoProgForm : public AutoProcessingPage
{
    Q_OBJECT
public:
    explicit AutoProgForm(QWidget* parent = nullptr);
    ~AutoProgForm() override;

    bool isReady() const override;
    void processDevice(TabletDevice* device) override;

    TabletProgSettingsForm* progSettingsForm() const { return m_progSettings; }
    TabletSaveSettingsForm* saveSettingsForm() const { return m_saveSettings; }
    CommentProgForm* commentForm() const { return m_commentForm; }

public slots:
    void sl_refreshHeadMsg();
    void sl_executeProgramming();
    void sl_cancelProgramming();

private slots:
    void on_bt_progSettings_clicked();
    void on_bt_saveSettings_clicked();
    void on_bt_clearTable_clicked();

private:
    void addRow(const QString& model, const QString& rom, const QString& status);
    void resetTable();

    Ui::AutoProgForm* m_ui;
    LoadingForm* m_loadingForm;
    MsgForm* m_msgForm;
    TabletProgSettingsForm* m_progSettings;
    TabletSaveSettingsForm* m_saveSettings;
    CommentProgForm* m_commentForm;
    ResultSounds* m_sounds;
    WrappingDelegate* m_wrapping;
    AutoProcessor m_processor;
};
