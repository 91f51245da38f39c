#pragma once

// The jobs the adapter benchmarks time against their floors: a search of five loggers and full
// reads of a DS1921, a DS1922 and a full DS1925 at standard and overdrive speed, each on a fresh
// simulated line, beside the same job on the simulated adapter that counts what the line carries.

#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "sim/SimLine.h"
#include "sim/SimScenario.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace LineJobs {

inline double byteUs(int baud)
{
    return 10.0 * 1e6 / baud;
}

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

inline QByteArray scenario(const QJsonArray& loggers)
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
inline bool run(const Job& job, OneWireSession& session, bool overdrive)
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

inline QJsonObject logger(const QString& model, const QString& serial, const QJsonObject& mission)
{
    return QJsonObject{
        {QStringLiteral("model"), model}, {QStringLiteral("serial"), serial}, {QStringLiteral("mission"), mission}};
}

/// Calls `bench` with every job and speed.
inline void forEachJob(const std::function<void(const Job&, bool overdrive)>& bench)
{
    const QJsonObject ds1921Mission{
        {QStringLiteral("started"), -1209600}, {QStringLiteral("rate"), 1}, {QStringLiteral("rollover"), true}};
    const QJsonObject ds1922Mission{
        {QStringLiteral("started"), -172800}, {QStringLiteral("rate"), 1}, {QStringLiteral("rollover"), true}};
    const QJsonObject fullDs1925Log{
        {QStringLiteral("started"), -125440.0}, {QStringLiteral("rate"), 1}, {QStringLiteral("seconds"), true}};
    const QJsonArray five{logger(QStringLiteral("DS1921G"), QStringLiteral("A1"), ds1921Mission),
                          logger(QStringLiteral("DS1921H"), QStringLiteral("A2"), ds1921Mission),
                          logger(QStringLiteral("DS1922L"), QStringLiteral("A3"), ds1922Mission),
                          logger(QStringLiteral("DS1923"), QStringLiteral("A4"), ds1922Mission),
                          logger(QStringLiteral("DS1925"), QStringLiteral("A5"), fullDs1925Log)};
    bench(Job{QStringLiteral("search of 5 loggers"), five, 0}, false);
    for (bool overdrive : {false, true}) {
        bench(Job{QStringLiteral("full read DS1921G"), QJsonArray{five.at(0)}, 0x21}, overdrive);
        bench(Job{QStringLiteral("full read DS1922L"), QJsonArray{five.at(2)}, 0x41}, overdrive);
        bench(Job{QStringLiteral("full read DS1925, full log"), QJsonArray{five.at(4)}, 0x53}, overdrive);
    }
}

} // namespace LineJobs
