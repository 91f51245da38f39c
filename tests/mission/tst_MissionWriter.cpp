// The mission writer over the simulated line: the backup of the samples a logger holds, read
// afresh just before the start, a read or backup that fails, and the wait for a safe second on
// the line's virtual clock.
#include "tests/support/MissionLine.h"

#include "archive/ReadingArchive.h"
#include "data/KvlFile.h"
#include "data/TabletDevice_Data.h"
#include "mission/MissionWriter.h"
#include "onewire/TabletDeviceFactory.h"
#include "sim/SimLine.h"
#include "sim/chips/Ds1921Chip.h"

#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <memory>
#include <numeric>

namespace {

// Builds the line description for a MissionLine: the line's clock is fixed, and one DS1922L logger
// gets its own clock from `loggerClock`. `mission` is spliced in right after the comment field, so
// it must be either empty (no mission, no samples) or a fragment that starts with a comma, as
// withMission does.
QByteArray scenario(const QString& loggerClock, const QString& mission)
{
    return QStringLiteral(R"({
      "clock": "2024-05-01T12:00:00Z",
      "loggers": [ { "model": "DS1922L", "serial": "0000001922A1", "clock": "%1", "comment": "Склад" %2 } ]
    })")
        .arg(loggerClock, mission)
        .toUtf8();
}

// The mission began 7200 s before the clock and samples every 10 minutes, which reads back as a
// 600 s interval. That gives 7200 / 600 = 12 samples, the floor the tests check.
const QString withMission
    = QStringLiteral(R"(, "mission": { "started": -7200, "rate": 10, "low": 18.0, "high": 23.5 })");

// The progress of the read before the backup, as a progress window sees it. The line's reads
// take no time on its virtual clock: `line` moves it on by `msPerChunk` before each chunk of the
// first `slowReads` reads.
struct ReadProgress : DeviceLoader::Observer
{
    // Counts the reads begun, so a test can tell how many times the writer read the logger again
    // before writing.
    void started() override { ++reads; }
    // Called before each chunk. Only the first `slowReads` reads move the bus clock, so later
    // reads finish without a new sample. Returning false when `cancel` is set stops the read
    // before its first chunk.
    bool mayContinue() override
    {
        if (line && reads <= slowReads)
            line->bus().advance(msPerChunk);
        return !cancel;
    }
    // Keeps only the last percent reported. -1 means no progress was ever reported, and 100 means
    // the last read ran to its end.
    void progressed(int percent, bool) override { lastPercent = percent; }
    // Counted apart from `reads` so the tests can check that every read begun was also finished,
    // even a failed or cancelled one.
    void finished() override { ++finishes; }

    bool cancel = false;
    SimLine* line = nullptr;
    int msPerChunk = 0;
    // INT_MAX makes every read slow unless a test narrows it.
    int slowReads = INT_MAX;
    int reads = 0;
    int finishes = 0;
    int lastPercent = -1;
};

// The sample count of the DS1921 `device` stands for, taken from the chip's memory without a
// word on the line.
int chipSampleCount(SimLine& line, const TabletDevice& device)
{
    // Walks every chip on the bus and skips those that are not DS1921 chips or whose ROM differs.
    // It then builds a device from the chip's raw memory through the factory. It returns -1 when
    // no chip matches or the factory gives no device.
    for (int i = 0; i < line.bus().chipCount(); ++i) {
        auto* chip = dynamic_cast<Ds1921Chip*>(&line.bus().chip(i));
        if (!chip || Rom::fromBytes(chip->rom()) != device.rom)
            continue;
        const std::unique_ptr<TabletDevice> image(TabletDeviceFactory::create(device.rom, chip->memory()));
        return image ? image->missionSampleCount() : -1;
    }
    return -1;
}

} // namespace

class tst_MissionWriter : public QObject
{
    Q_OBJECT
private slots:
    void backupKeepsTheOldSamples();
    void backupHoldsTheSamplesLoggedSinceTheRead_data();
    void backupHoldsTheSamplesLoggedSinceTheRead();
    void failedBackupLeavesTheLoggerAlone();
    void failedOrOutrunReadStartsNothing_data();
    void failedOrOutrunReadStartsNothing();
    void noSamplesNoBackup();
    void waitsForASafeSecond_data();
    void waitsForASafeSecond();
};

// The logger's clock is at second 30, a row of waitsForASafeSecond that needs no wait, and
// syncClock is off, so the start goes straight from the read to the backup and the new mission.
void tst_MissionWriter::backupKeepsTheOldSamples()
{
    MissionLine line(scenario(QStringLiteral("2024-05-01T12:00:30Z"), withMission));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    QVERIFY(MissionWriter::holdsSamples(*device));
    const QVector<double> oldSamples = device->channel(0)->values;
    QVERIFY(oldSamples.size() >= 12);

    QTemporaryDir dir;
    MissionSettings settings;
    settings.syncClock = false;
    // Two levels below the fresh temporary folder, so the start has to create the whole path
    // before it can write the file.
    settings.backupFolder = dir.path() + QStringLiteral("/Autosave/backup");
    MissionWriter writer(*device);
    const MissionResult result = writer.start(settings);
    QVERIFY2(result.ok(), qPrintable(result.error));
    // The backup is named after the logger's ROM, then an underscore, then the rest of the name,
    // and ends in .kvl.
    QVERIFY(result.backupFile.startsWith(settings.backupFolder + QLatin1Char('/') + device->romString()
                                         + QLatin1Char('_')));
    QVERIFY(result.backupFile.endsWith(QLatin1String(".kvl")));
    QVERIFY(MissionWriter::successText(result).endsWith(
        QStringLiteral("\nПрежние данные сохранены в файл %1").arg(result.backupFile)));

    // Loading the file back gives exactly the channel values read before the start.
    const std::unique_ptr<TabletDevice_Data> saved(loadKvl(result.backupFile));
    QVERIFY(saved);
    QCOMPARE(saved->channel(0)->values, oldSamples);

    // The backup goes to the archive once written, as a backup.
    ReadingArchive archive(ArchiveSettings::load());
    QVERIFY2(archive.open(), qPrintable(archive.error()));
    // An empty filter lists every record, and the backup record is picked out by its single path.
    const std::optional<QVector<ArchiveRecord>> readings = archive.find({});
    QVERIFY(readings);
    const auto backup = std::find_if(readings->begin(), readings->end(), [&](const ArchiveRecord& reading) {
        return reading.paths == QStringList{result.backupFile};
    });
    QVERIFY(backup != readings->end());
    QCOMPARE(backup->source, QStringLiteral("backup"));
    QCOMPARE(backup->rom, Rom::toText(device->rom, true));

    // The mission was restarted: the reread holds fewer samples than the old mission had.
    TabletDevice* reread = line.readLogger();
    QVERIFY(reread);
    QVERIFY(reread->isMissionRunning());
    QVERIFY(reread->missionSampleCount() < oldSamples.size());
}

void tst_MissionWriter::backupHoldsTheSamplesLoggedSinceTheRead_data()
{
    // msPerChunk is the clock time each chunk of the first read takes, and reads is how many reads
    // the writer should make in all.
    QTest::addColumn<int>("msPerChunk");
    QTest::addColumn<int>("reads");
    QTest::newRow("read between two samples") << 0 << 1;
    // At 5 s a chunk, the read spans enough time for the one-minute interval to log a sample, so
    // the writer reads once more. Only the first read is slow (slowReads = 1), so the second one
    // is not outrun.
    QTest::newRow("a sample logged during the read: read again") << 5000 << 2;
}

void tst_MissionWriter::backupHoldsTheSamplesLoggedSinceTheRead()
{
    QFETCH(int, msPerChunk);
    QFETCH(int, reads);
    MissionLine line(R"({ "clock": "2024-05-01T12:00:30Z", "loggers": [ { "model": "DS1921G",
        "serial": "000000A1B2C3", "mission": { "started": -7200, "rate": 1, "low": 18.0, "high": 23.5 } } ] })");
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    const int countAtRead = device->missionSampleCount();
    // An empty string means the interval was accepted. It is held for the next mission and checked
    // on the reread at the end.
    QVERIFY(device->setNewSampleInterval(600).isEmpty());
    // Five sampling intervals pass on the line's clock, each longer than the read.
    device->waitMs(5 * 60 * 1000);

    QTemporaryDir dir;
    MissionSettings settings;
    settings.syncClock = false;
    settings.backupFolder = dir.path() + QStringLiteral("/backup");
    ReadProgress progress;
    progress.line = line.line.get();
    progress.msPerChunk = msPerChunk;
    progress.slowReads = 1;
    // -1 shows that the `writing` hook never ran.
    int countAtStart = -1;
    int readsBeforeWriting = -1;
    MissionFeedback feedback;
    feedback.readProgress = &progress;
    // Runs just before the new mission is written. It takes the chip's own sample count at that
    // moment and how many reads had ended by then.
    feedback.writing = [&] {
        countAtStart = chipSampleCount(*line.line, *device);
        readsBeforeWriting = progress.finishes;
    };
    const MissionResult result = MissionWriter(*device, feedback).start(settings);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(progress.reads, reads);
    QCOMPARE(progress.lastPercent, 100);
    // Every read had finished before writing began.
    QCOMPARE(readsBeforeWriting, progress.reads);
    // At least the five samples logged during the wait are there, on top of those seen at the
    // first read.
    QVERIFY2(countAtStart >= countAtRead + 5, qPrintable(QStringLiteral("%1 %2").arg(countAtRead).arg(countAtStart)));

    const std::unique_ptr<TabletDevice_Data> saved(loadKvl(result.backupFile));
    QVERIFY(saved);
    // The backup holds exactly the chip's samples at writing time, so nothing logged between the
    // last read and the start is lost.
    QCOMPARE(saved->missionSampleCount(), countAtStart);
    QCOMPARE(saved->channel(0)->values.size(), countAtStart);
    // The histogram pages were read afresh too: every sample is counted in them.
    QVERIFY(saved->histogram());
    QCOMPARE(std::accumulate(saved->histogram()->begin(), saved->histogram()->end(), 0.0), double(countAtStart));

    // The next mission's settings chosen before the read went to the logger.
    TabletDevice* reread = line.readLogger();
    QVERIFY(reread);
    QVERIFY(reread->isMissionRunning());
    // 600 s here, not the 60 s of the rate-1 mission that was running.
    QCOMPARE(reread->sampleInterval(), 600);
}

void tst_MissionWriter::failedBackupLeavesTheLoggerAlone()
{
    MissionLine line(scenario(QStringLiteral("2024-05-01T12:00:30Z"), withMission));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    const QDateTime missionStart = device->missionStartTime();
    const int samples = device->missionSampleCount();
    // Sets a new interval (120 s) that must not reach the logger when the backup fails.
    QVERIFY(device->setNewSampleInterval(120).isEmpty());

    // A plain file where the backup folder would have to be.
    QTemporaryDir dir;
    QFile blocker(dir.path() + QStringLiteral("/backup"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MissionSettings settings;
    settings.comment = QStringLiteral("Новый");
    // Creating this folder fails because its parent is a plain file.
    settings.backupFolder = blocker.fileName() + QStringLiteral("/inner");
    const MissionResult result = MissionWriter(*device).start(settings);
    // syncClock is left at its default here, and still nothing reaches the logger.
    QCOMPARE(result.status, MissionResult::BackupFailed);
    QVERIFY(result.error.contains(settings.backupFolder));
    QVERIFY(result.backupFile.isEmpty());

    TabletDevice* reread = line.readLogger();
    QVERIFY(reread);
    QCOMPARE(reread->missionStartTime(), missionStart);
    QCOMPARE(reread->missionSampleCount(), samples);
    // Still the old mission's 600 s and the comment from the scenario: neither 120 nor the new
    // comment was written.
    QCOMPARE(reread->sampleInterval(), 600);
    QCOMPARE(reread->comment(), QStringLiteral("Склад"));
}

void tst_MissionWriter::failedOrOutrunReadStartsNothing_data()
{
    // logger is the model and mission fragment spliced into the line description, cancel is
    // whether the observer refuses to go on, and error is the expected start of the message.
    QTest::addColumn<QString>("logger");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("error");
    // The observer refuses before the first chunk, so there is just one read, and it is cancelled.
    QTest::newRow("read cancelled") << QStringLiteral(
        R"("model": "DS1921G", "mission": { "started": -7200, "rate": 1 })")
                                    << true << QStringLiteral("Чтение регистратора перед запуском миссии отменено.");
    // A sample every second, a read taking longer: each read is outrun.
    QTest::newRow("interval shorter than the read")
        << QStringLiteral(R"("model": "DS1922L", "mission": { "started": -7200, "rate": 1, "seconds": true })") << false
        << QStringLiteral("Регистратор записывает новые замеры быстрее, чем их удаётся считать.");
}

void tst_MissionWriter::failedOrOutrunReadStartsNothing()
{
    QFETCH(QString, logger);
    QFETCH(bool, cancel);
    QFETCH(QString, error);
    // The row's fragment is spliced in after the serial.
    MissionLine line(QStringLiteral(R"({ "clock": "2024-05-01T12:00:30Z", "loggers": [ { "serial": "1", %1 } ] })")
                         .arg(logger)
                         .toUtf8());
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    const QDateTime missionStart = device->missionStartTime();

    QTemporaryDir dir;
    MissionSettings settings;
    settings.comment = QStringLiteral("Новый");
    settings.backupFolder = dir.path() + QStringLiteral("/backup");
    ReadProgress progress;
    progress.cancel = cancel;
    progress.line = line.line.get();
    // slowReads keeps its INT_MAX default, so every read takes 1 s a chunk. With a 1 s interval, a
    // new sample lands during each read.
    progress.msPerChunk = 1000;
    bool wrote = false;
    MissionFeedback feedback;
    feedback.readProgress = &progress;
    feedback.writing = [&] { wrote = true; };
    const MissionResult result = MissionWriter(*device, feedback).start(settings);
    QCOMPARE(result.status, MissionResult::ReadFailed);
    QVERIFY2(result.error.startsWith(error), qPrintable(result.error));
    QVERIFY(result.error.contains(QStringLiteral("Миссия не запущена")));
    QVERIFY(!wrote);
    // A cancelled read ends at once. An outrun one is retried until the writer's read limit is
    // reached.
    QCOMPARE(progress.reads, cancel ? 1 : MissionWriter::maxBackupReads);
    QCOMPARE(progress.finishes, progress.reads);
    // The failed read leaves the device without a complete memory image.
    QVERIFY(!device->isMemoryComplete());

    TabletDevice* reread = line.readLogger();
    QVERIFY(reread);
    QVERIFY(reread->isMissionRunning());
    QCOMPARE(reread->missionStartTime(), missionStart);
    // The old mission still runs, and the new comment was not written.
    QVERIFY(reread->comment() != settings.comment);
}

void tst_MissionWriter::noSamplesNoBackup()
{
    // No mission fragment, so the logger holds no samples to back up.
    MissionLine line(scenario(QStringLiteral("2024-05-01T12:00:30Z"), QString()));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    QTemporaryDir dir;
    MissionSettings settings;
    settings.backupFolder = dir.path() + QStringLiteral("/backup");
    const MissionResult result = MissionWriter(*device).start(settings);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QVERIFY(result.backupFile.isEmpty());
    // Not even the backup folder is created when there is nothing to save.
    QVERIFY(!QFile::exists(settings.backupFolder));
    QCOMPARE(MissionWriter::successText(result), QStringLiteral("Миссия успешно запущена!\nЖелаем приятной работы!"));
}

void tst_MissionWriter::waitsForASafeSecond_data()
{
    // loggerClock is the logger's own time (the line's clock stays at 12:00:00), and waitMs is how
    // long the start should wait.
    QTest::addColumn<QString>("loggerClock");
    QTest::addColumn<int>("waitMs");
    // Second 57 + 5 s reaches second 2. Second 55 + 7 s also reaches 2, and second 1 + 2 s reaches
    // 3. Second 30 already lies in the range accepted below.
    QTest::newRow("second 57: now + 5 s") << QStringLiteral("2024-05-01T11:59:57Z") << 5000;
    QTest::newRow("second 55: now + 7 s") << QStringLiteral("2024-05-01T11:59:55Z") << 7000;
    QTest::newRow("second 30: no wait") << QStringLiteral("2024-05-01T12:00:30Z") << 0;
    QTest::newRow("second 1: now + 2 s") << QStringLiteral("2024-05-01T12:00:01Z") << 2000;
}

void tst_MissionWriter::waitsForASafeSecond()
{
    QFETCH(QString, loggerClock);
    QFETCH(int, waitMs);
    MissionLine line(scenario(loggerClock, QString()));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    MissionSettings settings;
    settings.syncClock = false;
    // The wait is measured on the line's virtual clock, not on real time.
    const QDateTime before = line.line->bus().clock().now();
    MissionWriter writer(*device);
    QVERIFY(writer.start(settings).ok());
    const qint64 waited = before.msecsTo(line.line->bus().clock().now());
    // With waitMs 5000, the wait must fall in [5001, 6000) ms. A wait is at least 1 ms longer than
    // the row's figure. A row with no wait allows anything below 1000 ms.
    QVERIFY2(waited >= waitMs + (waitMs > 0 ? 1 : 0) && waited < waitMs + 1000, qPrintable(QString::number(waited)));

    // The clock was set one second after the wait, away from the minute's turn.
    TabletDevice* reread = line.readLogger();
    QVERIFY(reread);
    const int second = reread->deviceTime().time().second();
    // The logger's clock must show a second from 2 to 54.
    QVERIFY2(second >= 2 && second < 55, qPrintable(reread->deviceTime().toString()));
}

// Runs the test slots without a GUI. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_MissionWriter)
#include "tst_MissionWriter.moc"
