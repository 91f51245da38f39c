// Searches and full logger reads over the emulated DS2480B serial adapter, each against its
// floor: the larger of the line time and the serial time (10 bit times per byte at the rate in
// use, the two directions of the UART running side by side) of the 1-Wire bytes the same job
// exchanges on the simulated adapter, where nothing stands between the program and the line.
//
// Serial-adapter time is modelled per exchange (one write, then the read of its answers): the
// longer of the bytes sent and the bytes answered, one byte time more for the answer to the
// last byte, or the exchange's line time when that is longer.

#include "bench/LineJobs.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "serial/Ds2480bAdapter.h"
#include "sim/SimScenario.h"
#include "tests/support/EmulatorChannel.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

namespace {

using LineJobs::byteUs;
using LineJobs::CountingLine;
using LineJobs::Job;
using LineJobs::run;
using LineJobs::scenario;

/// The emulator channel with the exchange timing model above.
class TimedChannel : public EmulatorChannel
{
public:
    using EmulatorChannel::EmulatorChannel;

    bool write(const QByteArray& bytes) override
    {
        m_sent += bytes.size();
        return EmulatorChannel::write(bytes);
    }
    QByteArray read(int count, int timeoutMs) override
    {
        const QByteArray answer = EmulatorChannel::read(count, timeoutMs);
        const double line = emulator().bus().lineTimeUs() - m_lineMark;
        const double serial = (std::max(m_sent, int(answer.size())) + 1) * byteUs(m_baud);
        elapsedUs += std::max(serial, line);
        m_sent = 0;
        m_lineMark = emulator().bus().lineTimeUs();
        return answer;
    }
    bool setBaud(int rate) override
    {
        m_baud = rate;
        return EmulatorChannel::setBaud(rate);
    }
    void start()
    {
        elapsedUs = 0.0;
        m_sent = 0;
        m_lineMark = emulator().bus().lineTimeUs();
    }

    double elapsedUs = 0.0;

private:
    int m_sent = 0;
    int m_baud = 9600;
    double m_lineMark = 0.0;
};

void bench(const Job& job, bool overdrive)
{
    QString error;
    auto reference = std::make_shared<CountingLine>(SimScenario::fromJson(scenario(job.loggers), &error)->sharedBus());
    auto serialLine = SimScenario::fromJson(scenario(job.loggers), &error);
    auto channel = std::make_unique<TimedChannel>(serialLine->sharedBus());
    TimedChannel& timed = *channel;
    auto adapter = std::make_shared<Ds2480bAdapter>(std::move(channel), QStringLiteral("emulator"));
    adapter->detect();

    OneWireSession simulated([&reference] { return reference; });
    OneWireSession serial([&adapter] { return adapter; });
    // Open both first: the floor and the time are of the job alone.
    if (job.family != 0) {
        simulated.poll();
        serial.poll();
    }
    reference->bus().resetLineTime();
    reference->bitSlots = reference->resets = 0;
    timed.start();
    const bool referenceOk = run(job, simulated, overdrive);
    const bool serialOk = run(job, serial, overdrive);

    const double lineUs = reference->bus().lineTimeUs();
    const double floorUs = std::max(lineUs, reference->serialFloorUs(overdrive ? 115200 : 9600));
    std::printf("%-34s %-9s floor %9.1f ms (line %9.1f)  DS2480B %9.1f ms  x%.2f%s\n", qPrintable(job.name),
                overdrive ? "overdrive" : "standard", floorUs / 1000.0, lineUs / 1000.0, timed.elapsedUs / 1000.0,
                timed.elapsedUs / floorUs, referenceOk && serialOk ? "" : "  FAILED");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LineJobs::forEachJob(bench);
    return 0;
}
