// The line held for every logger command, over the simulated line: a write while a read holds it
// and a read while a write holds it are refused with the line-busy cause and text, and so is the
// poll; a writer works within an operation its caller holds; a logger lifted before a write is
// named gone, in the context's own text.
#include "tests/support/MissionLine.h"

#include "mission/MissionWriter.h"
#include "onewire/FailureText.h"
#include "onewire/RomCode.h"

#include <functional>

Q_DECLARE_METATYPE(DeviceFailure)

namespace {

const QByteArray kScenario = R"({ "clock": "2024-05-01T12:00:30Z", "loggers": [ { "model": "DS1922L",
    "serial": "0000001922A1", "clock": "2024-05-01T12:00:30Z", "comment": "Склад",
    "mission": { "started": -7200, "rate": 10 } } ] })";

const QString kWriteFailed = QStringLiteral("Ошибка записи на регистратор");
const QString kBusy = QStringLiteral("Линия занята другой операцией.");

// Runs `step` once, before the first chunk of the read it watches.
struct DuringRead : DeviceLoader::Observer
{
    bool mayContinue() override
    {
        if (step)
            std::exchange(step, nullptr)();
        return true;
    }
    void progressed(int, bool) override { }

    std::function<void()> step;
};

// The writes besides a start, each as one call of the writer.
const std::pair<const char*, std::function<CommandResult(MissionWriter&)>> kWrites[] = {
    {"stop", [](MissionWriter& writer) { return writer.stop(); }},
    {"clock", [](MissionWriter& writer) { return writer.setClockStopped(true); }},
    {"comment", [](MissionWriter& writer) { return writer.writeComment(QStringLiteral("Цех")); }},
};

void lift(SimLine& line, const TabletDevice& device)
{
    for (int i = 0; i < line.bus().chipCount(); ++i) {
        if (Rom::fromBytes(line.bus().chip(i).rom()) == device.rom)
            line.bus().lift(i);
    }
}

} // namespace

class tst_HeldLine : public QObject
{
    Q_OBJECT
private slots:
    void writesWhileAReadHoldsTheLine()
    {
        MissionLine line(kScenario);
        TabletDevice& device = *line.session->device(0);
        device.attachSettingsPasswords();
        QList<CommandResult> writes;
        MissionResult started;
        bool polled = true;
        DuringRead read;
        read.step = [&] {
            for (const auto& write : kWrites) {
                MissionWriter writer(device);
                writes.append(write.second(writer));
            }
            started = MissionWriter(device).start(MissionSettings());
            polled = line.session->poll();
        };
        QVERIFY(DeviceLoader::load(&device, read).done());

        QVERIFY(!polled);
        for (int i = 0; i < writes.size(); ++i) {
            QVERIFY2(!writes[i].ok, kWrites[i].first);
            QCOMPARE(writes[i].failure, DeviceFailure::LineBusy);
            QCOMPARE(writes[i].error, kBusy);
            QCOMPARE(FailureText::of(writes[i].failure, device, kWriteFailed), kBusy);
        }
        QCOMPARE(started.status, MissionResult::BackupFailed);
        QCOMPARE(started.failure, DeviceFailure::LineBusy);
        QVERIFY(started.error.startsWith(kBusy));
        // Nothing reached the logger and the read kept its data.
        QVERIFY(device.isMemoryComplete());
        QVERIFY(device.isMissionRunning());
        QCOMPARE(device.comment(), QStringLiteral("Склад"));
    }

    void readWhileAWriteHoldsTheLine()
    {
        MissionLine line(kScenario);
        TabletDevice* device = line.readLogger();
        QVERIFY(device);
        DeviceLoader::Result read;
        bool polled = true;
        MissionFeedback feedback;
        feedback.writing = [&] {
            DuringRead quiet;
            read = DeviceLoader::load(device, quiet);
            polled = line.session->poll();
        };
        QVERIFY(MissionWriter(*device, feedback).start(MissionSettings()).ok());

        QCOMPARE(read.status, DeviceLoader::Status::IdentityFailed);
        QCOMPARE(read.failure, DeviceFailure::LineBusy);
        QCOMPARE(FailureText::of(read.failure, *device, kWriteFailed), kBusy);
        QVERIFY(!polled);
        QVERIFY(!line.session->isBusy());
    }

    void writerWorksWithinTheCallersOperation()
    {
        MissionLine line(kScenario);
        TabletDevice* device = line.readLogger();
        QVERIFY(device);
        {
            const OneWireSession::Operation held(line.session.get());
            QVERIFY(held.granted());
            QVERIFY(MissionWriter(*device, held).writeComment(QStringLiteral("Цех")).ok);
            QVERIFY(MissionWriter(*device, held).stop().ok);
            // Meanwhile no one else reaches the line.
            DuringRead quiet;
            QCOMPARE(DeviceLoader::load(device, quiet).failure, DeviceFailure::LineBusy);
            QVERIFY(!line.session->poll());

            const OneWireSession::Operation refused(line.session.get());
            QCOMPARE(MissionWriter(*device, refused).stop().failure, DeviceFailure::LineBusy);
        }
        TabletDevice* reread = line.readLogger();
        QVERIFY(reread);
        QVERIFY(!reread->isMissionRunning());
        QCOMPARE(reread->comment(), QStringLiteral("Цех"));
    }

    void liftedLoggerIsGone()
    {
        MissionLine line(kScenario);
        TabletDevice* device = line.readLogger();
        QVERIFY(device);
        lift(*line.line, *device);
        for (const auto& write : kWrites) {
            MissionWriter writer(*device);
            const CommandResult result = write.second(writer);
            QVERIFY2(!result.ok, write.first);
            QCOMPARE(result.failure, DeviceFailure::NoDevice);
            QCOMPARE(FailureText::of(result.failure, *device, kWriteFailed), kWriteFailed);
        }
        const MissionResult started = MissionWriter(*device).start(MissionSettings());
        QCOMPARE(started.status, MissionResult::WriteFailed);
        QCOMPARE(started.failure, DeviceFailure::NoDevice);
        QCOMPARE(started.error, kWriteFailed);
    }
};

QTEST_GUILESS_MAIN(tst_HeldLine)
#include "tst_HeldLine.moc"
