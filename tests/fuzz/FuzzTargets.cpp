/*
 * Fuzz drivers, each feeding raw bytes to one way the program takes input: a .kvl file,
 * Settings.bin, a simulated port scenario, a raw memory image, a password file and an ini file.
 * find maps a name to its driver, or to nullptr for an unknown name. Most drivers write the bytes
 * to a file in the given folder and run the program's own reader on it. Sources that yield a
 * logger go on through writeOut to a CSV table and two PDF reports. Results are discarded, so a
 * driver only has to run the code.
 */
#include "FuzzTargets.h"

#include "core/DisplayChoices.h"
#include "core/DisplayFormat.h"
#include "core/InputFile.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "data/KvlFile.h"
#include "data/TabletDevice_Data.h"
#include "kvltool/MissionPasswords.h"
#include "onewire/OneWirePort.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "onewire/TabletDeviceFactory.h"
#include "report/SnapshotReport.h"
#include "sim/SimRom.h"
#include "sim/SimScenario.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace FuzzTargets {

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // If the file cannot be opened, nothing is written and the reader runs on whatever is at the
    // path.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Everything a user can make of a logger: both tables and both report languages.
void writeOut(TabletDevice& device, const QString& folder)
{
    // The table and both reports come from one snapshot of the device.
    TabletDevice_Data snapshot(&device);
    snapshot.saveCsv(folder + QStringLiteral("/table.csv"));
    savePdf(snapshot, folder + QStringLiteral("/report.pdf"), 0, true);
    savePdf(snapshot, folder + QStringLiteral("/report-en.pdf"), 1, false);
}

} // namespace

void kvlFile(const QByteArray& input, const QString& folder)
{
    const QString path = folder + QStringLiteral("/input.kvl");
    writeFile(path, input);
    // Both readers run on the same bytes, and loadKvl's result is used only when it is not null.
    readKvl(path);
    const std::unique_ptr<TabletDevice_Data> snapshot(loadKvl(path));
    if (snapshot)
        writeOut(*snapshot, folder);
}

void settingsFile(const QByteArray& input, const QString& folder)
{
    writeFile(folder + QStringLiteral("/Settings.bin"), input);
    const Settings settings(folder);
    // The fuzzed choices are applied to the shared formats, then one value is rendered through
    // each.
    DisplayChoices::from(settings).applyToFormats();
    temperatureFormat().text(-273.15);
    humidityFormat().text(100.0);
}

void scenario(const QByteArray& input, const QString& folder)
{
    QString error;
    std::shared_ptr<SimLine> line = SimScenario::fromJson(input, &error);
    if (!line)
        return;
    const QString port = QStringLiteral("sim:fuzz");
    // The port is registered and named in KVMORVANE_PORT before the session exists, and the
    // session's scope closes before both are undone, so the next input starts with no simulated
    // line.
    OneWirePort::install(port, line);
    qputenv("KVMORVANE_PORT", port.toUtf8());
    {
        OneWireSession session;
        session.poll();
        for (int i = 0; i < session.deviceCount(); ++i) {
            TabletDevice& device = *session.device(i);
            bool finished = false;
            int percent = 0;
            // A read is a few hundred pages at most; a line that never finishes is a fault, but
            // ends here rather than hanging the replay.
            for (int step = 0; step < 10000 && !finished; ++step)
                if (!device.readNext(&finished, &percent))
                    break;
            // Decoding runs whether or not the read finished.
            device.decode();
            writeOut(device, folder);
        }
    }
    OneWirePort::install(port, nullptr);
    qunsetenv("KVMORVANE_PORT");
}

void memoryImage(const QByteArray& input, const QString& folder)
{
    const QList<int> families = TabletDeviceFactory::families();
    if (input.isEmpty() || families.isEmpty())
        return;
    // The first byte chooses the family modulo the family count; for example, byte 7 with 3
    // families picks index 1, and the rest is the image. The early return above keeps at() and the
    // modulo away from empty input and zero families.
    const int family = families.at(quint8(input.at(0)) % families.size());
    const RomCode rom = Rom::fromBytes(SimRom::make(quint8(family), 0x0000001234ABULL));
    const std::unique_ptr<TabletDevice> device(TabletDeviceFactory::create(rom, input.mid(1)));
    if (device)
        writeOut(*device, folder);
}

void passwordFile(const QByteArray& input, const QString& folder)
{
    const QString path = folder + QStringLiteral("/passwords");
    writeFile(path, input);
    const InputFile file = InputFile::read(path, MissionPasswords::maxFileSize);
    MissionPasswords passwords;
    QString error;
    // Parsing runs only on a file read within the size cap.
    if (file.ok())
        MissionPasswords::parse(file.bytes, &passwords, &error);
}

void iniFile(const QByteArray& input, const QString& folder)
{
    writeFile(folder + QStringLiteral("/KVMorvane.ini"), input);
    const ProgramSettings settings(folder);
    settings.backupBeforeStart();
    settings.adapterPort();
}

Target find(const QString& name)
{
    if (name == QLatin1String("kvl"))
        return kvlFile;
    if (name == QLatin1String("settings"))
        return settingsFile;
    if (name == QLatin1String("scenario"))
        return scenario;
    if (name == QLatin1String("image"))
        return memoryImage;
    if (name == QLatin1String("passwords"))
        return passwordFile;
    if (name == QLatin1String("ini"))
        return iniFile;
    return nullptr;
}

} // namespace FuzzTargets
