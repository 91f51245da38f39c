#pragma once

#include "onewire/OneWireSession.h"
#include "views/DeviceListFilter.h"
#include "widgets/DeviceView.h"

#include <QMap>
#include <functional>

class AdapterMenu;
class CurveForm;
class HistogramForm;
class AutoProcessingPage;
class LoadingForm;
class MsgForm;
class QModelIndex;
class RealTimeForm;
class SequenceForm;
class ShortForm;
class StateForm;
class TableForm;
class TabletDevice;
namespace Ui {
class DeviceForm;
}

/// The device page of the main window: the adapter state, the loggers on the 1-Wire line and,
/// in an inner stack of pages, the selected logger. Owns the adapter session, polls it on a
/// timer, reads the selected logger with a progress window and carries out the logger commands.
class DeviceForm : public DeviceView
{
    Q_OBJECT
public:
    /// Inner pages, as showPage takes them; any other number shows the summary without a logger.
    enum Page {
        PageKeep = 0,
        PageDetached = 1,
        PageShort = 2,
        PageState = 3,
        PageCurve = 4,
        PageHistogram = 5,
        PageTable = 6,
        PageAutoProg = 7
    };

    explicit DeviceForm(QWidget* parent = nullptr);
    ~DeviceForm() override;

    /// Shows inner page `page` with the selected logger; 0 redraws the current page, 1 detaches
    /// the logger from the pages and pauses the adapter polling (the file view is shown).
    void showPage(int page) override;
    bool hasPage(int page) const override { return m_pages.contains(page); }
    bool pageAvailable(int page) const override;
    int page() const { return m_page; }
    TabletDevice* currentDevice() const { return m_currentDevice; }
    SequenceForm* sequenceForm() const { return m_sequenceForm; }
    const OneWireSession& session() const { return m_session; }

    /// Adds the automatic-processing page (page 7), which takes each logger touched to the
    /// adapter while it is shown; the view owns it from here on.
    void setAutoProcessingPage(AutoProcessingPage* page);

    /// One step of the adapter polling; the timer runs it every 4000 ms.
    void pollAdapter();
    QMenu* adapterMenu() override;

public slots:
    void sl_startSequenceNewMission() override;
    void sl_stopCurrentDevice() override;
    void sl_saveCurrentDevice() override;
    void sl_reloadDevice();
    void sl_unselectDevice();
    void sl_showRealTime();
    void sl_updateInfoDevice();
    /// Another port was chosen: the session is closed and opened on it at once.
    void sl_reopenAdapter();

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void on_list_deviceList_clicked(const QModelIndex& index);
    void on_cb_nameFilter_activated(int index);

private:
    struct InnerPage
    {
        QWidget* widget = nullptr;
        std::function<void(TabletDevice*)> setDevice;
    };

    void addPage(int page, QWidget* widget, std::function<void(TabletDevice*)> setDevice);
    const InnerPage& innerPage(int page) const;
    void readDevice(TabletDevice* device);
    QVector<DeviceListEntry> listEntries() const;
    void rebuildFamilyFilter();
    void rebuildDeviceList();
    void markCurrentRow();
    void showAdapterState();
    bool autoProcessingBusy() const;

    Ui::DeviceForm* m_ui;
    int m_page = PageShort;
    ShortForm* m_shortForm;
    StateForm* m_stateForm;
    CurveForm* m_curveForm;
    HistogramForm* m_histogramForm;
    TableForm* m_tableForm;
    AutoProcessingPage* m_autoProcessing = nullptr;
    QMap<int, InnerPage> m_pages;
    LoadingForm* m_loadingForm;
    RealTimeForm* m_realTimeForm;
    SequenceForm* m_sequenceForm;
    MsgForm* m_msgForm;
    TabletDevice* m_currentDevice = nullptr;
    OneWireSession m_session;
    AdapterMenu* m_adapterMenu = nullptr;
    DeviceListFilter m_listFilter;
    int m_timerId = 0;
};
