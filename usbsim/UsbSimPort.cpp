/*
 * Registers "usb-sim", which runs the real Ds2490Adapter against a Ds2490Emulator on a simulated
 * line. Adapters are kept per scenario file in a static map for the whole process, so each later
 * open of the same file returns the same adapter and line.
 */
#include "usbsim/UsbSimPort.h"

#include "sim/Ds2490Emulator.h"
#include "sim/SimScenario.h"
#include "usb/Ds2490Adapter.h"

#include <QMap>

namespace UsbSimPort {

OneWireBackend backend()
{
    OneWireBackend entry;
    entry.name = QStringLiteral("usb-sim");
    entry.open = [](const QString& argument, QString* error, bool*) -> std::shared_ptr<OneWireAdapter> {
        static QMap<QString, std::shared_ptr<Ds2490Adapter>> adapters;
        const QString file = argument.isEmpty() ? SimScenario::builtInFile() : argument;
        // The lookup inserts an empty entry on first use; after a failed load or setup the entry
        // stays empty, so the next open tries again.
        std::shared_ptr<Ds2490Adapter>& adapter = adapters[file];
        if (!adapter) {
            const std::shared_ptr<SimLine> line = SimScenario::loadLine(file, error);
            // error has already been written by loadLine.
            if (!line)
                return nullptr;
            adapter = std::make_shared<Ds2490Adapter>(std::make_unique<Ds2490Emulator>(line->sharedBus()),
                                                      QStringLiteral("emulator"));
            if (!adapter->setup()) {
                *error = QStringLiteral("the DS2490 emulator does not answer");
                adapter.reset();
            }
        }
        return adapter;
    };
    return entry;
}

} // namespace UsbSimPort
