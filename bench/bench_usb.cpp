// Searches and full logger reads over the emulated DS2490 USB adapter, each against its floor:
// the line time of the 1-Wire bytes the same job exchanges on the simulated adapter, plus 3 ms
// per 64-byte block of them (one control transfer, one bulk-out and one bulk-in packet). The
// emulator adds USB time (1 ms per control transfer, per interrupt poll and per bulk packet of
// up to 64 bytes) to line time, one after the other.

#include "bench/LineJobs.h"
#include "sim/Ds2490Emulator.h"
#include "usb/Ds2490Adapter.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

namespace {

using LineJobs::CountingLine;
using LineJobs::Job;

constexpr double blockUs = 3000.0;

void bench(const Job& job, bool overdrive)
{
    QString error;
    auto reference
        = std::make_shared<CountingLine>(SimScenario::fromJson(LineJobs::scenario(job.loggers), &error)->sharedBus());
    auto usbLine = SimScenario::fromJson(LineJobs::scenario(job.loggers), &error);
    auto emulator = std::make_unique<Ds2490Emulator>(usbLine->sharedBus());
    Ds2490Emulator& chip = *emulator;
    auto adapter = std::make_shared<Ds2490Adapter>(std::move(emulator), QStringLiteral("emulator"));
    adapter->setup();

    OneWireSession simulated([&reference] { return reference; });
    OneWireSession usb([&adapter] { return adapter; });
    // Open both first: the floor and the time are of the job alone.
    if (job.family != 0) {
        simulated.poll();
        usb.poll();
    }
    reference->bus().resetLineTime();
    reference->bitSlots = reference->resets = 0;
    usbLine->bus().resetLineTime();
    chip.resetUsbTime();
    const bool referenceOk = LineJobs::run(job, simulated, overdrive);
    const bool usbOk = LineJobs::run(job, usb, overdrive);

    const double lineUs = reference->bus().lineTimeUs();
    const double floorUs = lineUs + blockUs * std::ceil(reference->bitSlots / 8.0 / 64.0);
    const double elapsedUs = usbLine->bus().lineTimeUs() + chip.usbTimeUs();
    std::printf("%-34s %-9s floor %9.1f ms (line %9.1f)  DS2490 %9.1f ms (USB %9.1f)  x%.2f%s\n", qPrintable(job.name),
                overdrive ? "overdrive" : "standard", floorUs / 1000.0, lineUs / 1000.0, elapsedUs / 1000.0,
                chip.usbTimeUs() / 1000.0, elapsedUs / floorUs, referenceOk && usbOk ? "" : "  FAILED");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LineJobs::forEachJob(bench);
    return 0;
}
