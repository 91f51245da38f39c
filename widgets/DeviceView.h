#pragma once

#include <QWidget>

class QMenu;

/// What the main window asks of the device view (live loggers on the adapter line).
class DeviceView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    /// Whether the view has inner page `page`; the menu entries of missing pages stay disabled.
    virtual bool hasPage(int page) const
    {
        Q_UNUSED(page);
        return true;
    }

    /// Whether inner page `page` has something to show for the current logger; its menu entry
    /// is enabled only then.
    virtual bool pageAvailable(int page) const { return hasPage(page); }
    /// The view's "Адаптер" menu for the main window's "Параметры" menu; null when it has none.
    virtual QMenu* adapterMenu() { return nullptr; }

public slots:
    /// Shows inner page `page` with the current logger; 0 redraws the current page, 1 detaches
    /// the logger from every page (used while the file view is shown).
    virtual void showPage(int page) = 0;
    virtual void sl_startSequenceNewMission() = 0;
    virtual void sl_stopCurrentDevice() = 0;
    virtual void sl_saveCurrentDevice() = 0;

signals:
    /// Asks the main window to bring up the state page of the selected logger.
    void sg_showStateForm(bool checked);
    /// The current logger was read, dropped or replaced: pageAvailable may answer differently.
    void sg_currentDeviceChanged();
};
