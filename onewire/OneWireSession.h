#pragma once

#include "onewire/RomCode.h"
#include "onewire/TMDriver.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TabletDevice;

/// The program's one connection to the 1-Wire line: opens the driver session on the default
/// port, recognises the adapter by its family-0x81 identification chip (or by the backend's own
/// detection, as a DS2480B answers), searches the line and
/// keeps one device object per logger found, in the order they were first found.
class OneWireSession
{
public:
    /// The numbers are those the state has always been shown and compared with.
    enum class AdapterState { NoAdapter = 0, LineShort = 1, UnknownAdapter = 2, AdapterFound = 3 };

    /// Gives the adapter to open a session on, or null when there is none now. Asked at every
    /// opening, so an adapter that went away is opened afresh once it is back.
    using AdapterSource = std::function<std::shared_ptr<OneWireAdapter>()>;

    /// Holds the line for one operation of many steps (a whole memory read, which runs pending
    /// events between its chunks): meanwhile poll() and other operations are refused.
    class Operation
    {
    public:
        /// `session` may be null (a device read from a file): nothing to hold then.
        explicit Operation(OneWireSession* session);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        /// False when another operation already holds the line.
        bool granted() const { return m_granted; }

    private:
        OneWireSession* m_session;
        bool m_granted;
    };

    /// A session on the default port (KVMORVANE_PORT through the port table).
    OneWireSession();
    /// A session on the adapters `source` gives.
    explicit OneWireSession(AdapterSource source);
    /// Destroys every device and ends the driver session.
    ~OneWireSession();
    OneWireSession(const OneWireSession&) = delete;
    OneWireSession& operator=(const OneWireSession&) = delete;

    /// Opens the session when needed, searches the line and brings the device list up to date.
    /// True when the list changed. Refused (false, nothing done) while an Operation runs.
    bool poll();
    /// Whether an Operation holds the line now.
    bool isBusy() const { return m_busy; }
    /// The debug-log text of why the last line call failed, for example "no presence".
    QString lineStatusText() const;
    /// True when the last line call failed because the adapter went away.
    bool isAdapterGone() const;

    AdapterState adapterState() const { return m_adapterState; }
    /// While the adapter is found: its identification chip's ROM, word 7 first, or, for an
    /// adapter identified without one, its description ("DS2480B, /dev/ttyUSB0"). Otherwise empty.
    QString adapterSerial() const;
    /// The adapter's own description (for example that it is the simulator); without session, why
    /// the chosen port failed to open, if it did, or, when the automatic choice found nothing,
    /// how to choose a port on a general-purpose USB-serial chip if there are any.
    QString adapterDescription() const;
    const RomCode& adapterRom() const { return m_adapterRom; }

    int deviceCount() const { return int(m_devices.size()); }
    TabletDevice* device(int index) const;
    int indexOf(const TabletDevice* device) const;
    int indexOfRom(const RomCode& rom) const;

    /// Marks every device listed so far as handed out.
    void selectLast();
    /// The next device after the cursor, advancing it; null when there is none.
    TabletDevice* nextDevice();
    void clearDevices();
    /// Ends the driver session if one is open.
    void close();

    /// Driver session handle; <= 0 while no session is open. Devices use it for their traffic.
    qint32 handle = 0;
    /// Driver state of this session, passed to every call that takes one.
    TMSessionState state;

private:
    bool open();
    /// The valid ROMs on the line, in search order; false when the first search step found nothing.
    bool search(std::vector<RomCode>& found);
    bool reconcile(std::vector<RomCode> found);

    AdapterSource m_source;
    bool m_busy = false;
    RomCode m_adapterRom;
    std::vector<std::unique_ptr<TabletDevice>> m_devices;
    int m_cursor = -1;
    AdapterState m_adapterState = AdapterState::NoAdapter;
};
