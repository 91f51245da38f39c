// Line time of the 1-Wire operations the program performs, measured on the simulated line's
// bit-slot model, beside the computer time the simulation took. Every logger family with a
// chip emulator is read in full through its model, at standard speed and in overdrive.

#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "onewire/TabletDeviceFactory.h"
#include "sim/SimChipRegistry.h"
#include "sim/SimRom.h"
#include "tests/support/SimTestLine.h"
#include "tests/support/TestChip.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>

#include <cstdio>
#include <memory>

namespace {

void report(const QString& what, double lineUs, qint64 computerNs)
{
    std::printf("%-46s line %10.1f ms   computer %8.2f ms\n", qPrintable(what), lineUs / 1000.0, computerNs / 1e6);
}

void benchSearch(int loggers)
{
    SimTestLine test;
    for (int i = 0; i < loggers; ++i)
        test.addChip(std::make_unique<TestChip>(test.clock(), 0x7A, quint64(0x100 + i)));
    OneWireSession session;
    test.line().bus().resetLineTime();
    QElapsedTimer timer;
    timer.start();
    session.poll();
    report(QStringLiteral("search, adapter chip + %1 other(s)").arg(loggers), test.line().bus().lineTimeUs(),
           timer.nsecsElapsed());
}

void benchFullRead(const SimChipRegistry::Entry& entry, const QString& model, bool overdrive,
                   QJsonObject scenarioEntry = QJsonObject(), const QString& note = QString())
{
    SimTestLine test;
    QString error;
    scenarioEntry.insert(QStringLiteral("model"), model);
    scenarioEntry.insert(QStringLiteral("serial"), QStringLiteral("1"));
    std::unique_ptr<SimChip> chip = entry.factory(SimRom::make(entry.family, 1), scenarioEntry, test.clock(), &error);
    if (!chip) {
        std::printf("%-46s chip not made: %s\n", qPrintable(model), qPrintable(error));
        return;
    }
    test.addChip(std::move(chip));
    OneWireSession& session = test.session();
    TabletDevice* device = session.device(0);
    if (!device) {
        std::printf("%-46s no model registered for family %02X\n", qPrintable(model), entry.family);
        return;
    }
    session.state.overdrive = overdrive;
    test.line().bus().resetLineTime();
    QElapsedTimer timer;
    timer.start();
    bool finished = false;
    int percent = 0;
    bool ok = true;
    while (ok && !finished)
        ok = device->readNext(&finished, &percent);
    const QString what = QStringLiteral("full read %1%2, %3%4")
                             .arg(model, note, overdrive ? QStringLiteral("overdrive") : QStringLiteral("standard"),
                                  ok ? QString() : QStringLiteral(" (FAILED)"));
    report(what, test.line().bus().lineTimeUs(), timer.nsecsElapsed());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int loggers : {0, 1, 5, 20})
        benchSearch(loggers);
    for (const SimChipRegistry::Entry& entry : SimChipRegistry::entries())
        for (const QString& model : entry.models)
            if (TabletDeviceFactory::families().contains(entry.family))
                for (bool overdrive : {false, true})
                    benchFullRead(entry, model, overdrive);

    // Models that read only the filled part of their log, read once more with a full log.
    const QJsonObject fullDs1925Log{{QStringLiteral("mission"),
                                     QJsonObject{{QStringLiteral("started"), -125440.0},
                                                 {QStringLiteral("rate"), 1},
                                                 {QStringLiteral("seconds"), true}}}};
    for (const SimChipRegistry::Entry& entry : SimChipRegistry::entries())
        if (entry.family == 0x53 && TabletDeviceFactory::families().contains(entry.family))
            for (bool overdrive : {false, true})
                benchFullRead(entry, entry.models.first(), overdrive, fullDs1925Log, QStringLiteral(" full log"));
    return 0;
}
