// Searches and full logger reads over the emulated DS2480B serial adapter, each against its
// floor: the larger of the line time and the serial time (10 bit times per byte at the rate in
// use, the two directions of the UART running side by side) of the 1-Wire bytes the same job
// exchanges on the simulated adapter, where nothing stands between the program and the line.
//
// Serial-adapter time is modelled per exchange (one write, then the read of its answers): the
// longer of the bytes sent and the bytes answered, one byte time more for the answer to the
// last byte, or the exchange's line time when that is longer.

#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "onewire/serial/Ds2480bAdapter.h"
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

double byteUs(int baud)
{
    return 10.0 * 1e6 / baud;
}

/// The emulator channel with the exchange timing model above.
class TimedChannel : public EmulatorChannel
{
public:
    using EmulatorChannel::EmulatorChannel;

    bool write(const QByteArray& bytes) override
    {
        sent += bytes.size();
        return EmulatorChannel::write(bytes);
    }
    QByteArray read(int count, int timeoutMs) override
    {
        const QByteArray answer = EmulatorChannel::read(count, timeoutMs);
        const double line = emulator().bus().lineTimeUs() - lineMark;
        const double serial = (std::max(sent, int(answer.size())) + 1) * byteUs(baud);
        elapsedUs += std::max(serial, line);
        sent = 0;
        lineMark = emulator().bus().lineTimeUs();
        return answer;
    }
    bool setBaud(int rate) override
    {
        baud = rate;
        return EmulatorChannel::setBaud(rate);
    }
    void start()
    {
        elapsedUs = 0.0;
        sent = 0;
        lineMark = emulator().bus().lineTimeUs();
    }

    double elapsedUs = 0.0;

private:
    int sent = 0;
    int baud = 9600;
    double lineMark = 0.0;
};

/// The simulated adapter counting the 1-Wire bytes (bitSlots / 8) and resets it is asked for.
class CountingLine : public SimLine
{
public:
    using SimLine::SimLine;
    ResetResult reset() override
    {
        ++resets;
        return SimLine::reset();
    }
    int touchBit(bool bit) override
    {
        bitSlots += 1;
        return SimLine::touchBit(bit);
    }
    int touchByte(quint8 byte) override
    {
        bitSlots += 8;
        return SimLine::touchByte(byte);
    }
    /// The serial floor: one byte each way per 1-Wire byte or reset, both ways at once.
    double serialFloorUs(int baud) const { return (bitSlots / 8.0 + resets) * byteUs(baud); }

    qint64 bitSlots = 0;
    qint64 resets = 0;
};

QByteArray scenario(const QJsonArray& loggers)
{
    QJsonObject root{{QStringLiteral("clock"), QStringLiteral("2024-05-01T12:00:00Z")},
                     {QStringLiteral("adapter"), QJsonObject{{QStringLiteral("serial"), QStringLiteral("42")}}},
                     {QStringLiteral("loggers"), loggers}};
    return QJsonDocument(root).toJson();
}

struct Job
{
    QString name;
    QJsonArray loggers;
    /// Family of the logger read in full; 0 for the search alone.
    quint16 family;
};

/// Runs the job on a fresh line through `adapter`; the line time it took.
bool run(const Job& job, OneWireSession& session, bool overdrive)
{
    session.poll();
    if (job.family == 0)
        return session.deviceCount() == job.loggers.size();
    session.state.overdrive = overdrive;
    for (int i = 0; i < session.deviceCount(); ++i) {
        TabletDevice* device = session.device(i);
        if (device->rom.at(0) != job.family)
            continue;
        bool finished = false;
        int percent = 0;
        bool ok = device->readIdentity();
        while (ok && !finished)
            ok = device->readNext(&finished, &percent);
        return ok;
    }
    return false;
}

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

QJsonObject logger(const QString& model, const QString& serial, const QJsonObject& mission)
{
    return QJsonObject{{QStringLiteral("model"), model}, {QStringLiteral("serial"), serial}, {QStringLiteral("mission"), mission}};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QJsonObject ds1921Mission{{QStringLiteral("started"), -1209600}, {QStringLiteral("rate"), 1}, {QStringLiteral("rollover"), true}};
    const QJsonObject ds1922Mission{{QStringLiteral("started"), -172800}, {QStringLiteral("rate"), 1}, {QStringLiteral("rollover"), true}};
    const QJsonObject fullDs1925Log{{QStringLiteral("started"), -125440.0}, {QStringLiteral("rate"), 1}, {QStringLiteral("seconds"), true}};
    const QJsonArray five{logger(QStringLiteral("DS1921G"), QStringLiteral("A1"), ds1921Mission),
                          logger(QStringLiteral("DS1921H"), QStringLiteral("A2"), ds1921Mission),
                          logger(QStringLiteral("DS1922L"), QStringLiteral("A3"), ds1922Mission),
                          logger(QStringLiteral("DS1923"), QStringLiteral("A4"), ds1922Mission),
                          logger(QStringLiteral("DS1925"), QStringLiteral("A5"), fullDs1925Log)};
    bench({QStringLiteral("search of 5 loggers"), five, 0}, false);
    for (bool overdrive : {false, true}) {
        bench({QStringLiteral("full read DS1921G"), QJsonArray{five.at(0)}, 0x21}, overdrive);
        bench({QStringLiteral("full read DS1922L"), QJsonArray{five.at(2)}, 0x41}, overdrive);
        bench({QStringLiteral("full read DS1925, full log"), QJsonArray{five.at(4)}, 0x53}, overdrive);
    }
    return 0;
}
