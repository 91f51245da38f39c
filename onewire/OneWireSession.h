#pragma once

#include "onewire/RomCode.h"
#include "onewire/TMDriver.h"

#include <QString>

#include <memory>
#include <vector>

class TabletDevice;

/// The program's one connection to the 1-Wire line: opens the driver session on the default
/// port, recognises the adapter by its family-0x81 identification chip, searches the line and
/// keeps one device object per logger found, in the order they were first found.
class OneWireSession
{
public:
    enum AdapterState { NoAdapter = 0, LineShort = 1, UnknownAdapter = 2, AdapterFound = 3 };

    OneWireSession();
    /// Destroys every device and ends the driver session.
    ~OneWireSession();
    OneWireSession(const OneWireSession&) = delete;
    OneWireSession& operator=(const OneWireSession&) = delete;

    /// Opens the session when needed, searches the line and brings the device list up to date.
    /// True when the list changed.
    bool poll();

    int adapterState() const { return adapterState_; }
    /// The adapter's ROM, word 7 first, while the adapter is found; otherwise empty.
    QString adapterSerial() const;
    /// The adapter's own description (for example that it is the simulator); without session, why
    /// the port failed to open, if it did.
    QString adapterDescription() const;
    const RomCode& adapterRom() const { return adapterRom_; }

    int deviceCount() const { return int(devices.size()); }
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

    RomCode adapterRom_;
    std::vector<std::unique_ptr<TabletDevice>> devices;
    int cursor = -1;
    int adapterState_ = NoAdapter;
};
