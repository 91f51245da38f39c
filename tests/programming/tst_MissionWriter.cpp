// The mission writer over the simulated line: the backup of the samples a logger holds, a
// backup that cannot be written, and the wait for a safe second on the line's virtual clock.
#include "MissionLine.h"

#include "data/KvlFile.h"
#include "data/TabletDevice_Data.h"
#include "mission/MissionWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

// One logger on a line whose clock is fixed at 12:00:00. %1 is the logger's own clock and %2 an
// optional fragment that must begin with a comma. The comment "Склад" is what
// failedBackupLeavesTheLoggerAlone expects to survive.
QByteArray scenario(const QString& loggerClock, const QString& mission)
{
    return QStringLiteral(R"({
      "clock": "2024-05-01T12:00:00Z",
      "loggers": [ { "model": "DS1922L", "serial": "0000001922A1", "clock": "%1", "comment": "Склад" %2 } ]
    })")
        .arg(loggerClock, mission)
        .toUtf8();
}

// A mission started 7200 s back at the 600 s interval that the failed-backup test reads back,
// which gives 7200 / 600 = 12 samples.
const QString withMission
    = QStringLiteral(R"(, "mission": { "started": -7200, "rate": 10, "low": 18.0, "high": 23.5 })");

} // namespace

class tst_MissionWriter : public QObject
{
    Q_OBJECT
private slots:
    void backupKeepsTheOldSamples();
    void failedBackupLeavesTheLoggerAlone();
    void noSamplesNoBackup();
    void waitsForASafeSecond_data();
    void waitsForASafeSecond();
};

void tst_MissionWriter::backupKeepsTheOldSamples()
{
    MissionLine line(scenario(QStringLiteral("2024-05-01T12:00:30Z"), withMission));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    QVERIFY(MissionWriter::holdsSamples(*device));
    const QVector<double> oldSamples = device->channel(0)->values;
    // At least the 12 samples the scenario's two hours at 600 s give.
    QVERIFY(oldSamples.size() >= 12);

    QTemporaryDir dir;
    MissionSettings settings;
    // Keeps clock setting out of this test, so that only the backup and the new mission are
    // checked.
    settings.syncClock = false;
    // A nested folder that does not exist yet, so start must create every level of it.
    settings.backupFolder = dir.path() + QStringLiteral("/Autosave/backup");
    MissionWriter writer(*device);
    const MissionResult result = writer.start(settings);
    QVERIFY2(result.ok(), qPrintable(result.error));
    // The backup is named after the logger's ROM string followed by an underscore, inside the
    // chosen folder.
    QVERIFY(result.backupFile.startsWith(settings.backupFolder + QLatin1Char('/') + device->romString()
                                         + QLatin1Char('_')));
    QVERIFY(result.backupFile.endsWith(QLatin1String(".kvl")));
    QVERIFY(MissionWriter::successText(result).endsWith(
        QStringLiteral("\nПрежние данные сохранены в файл %1").arg(result.backupFile)));

    // loadKvl hands over the loaded data, so it is held in a unique_ptr.
    const std::unique_ptr<TabletDevice_Data> saved(loadKvl(result.backupFile));
    QVERIFY(saved);
    QCOMPARE(saved->channel(0)->values, oldSamples);

    TabletDevice* reread = line.readLogger();
    QVERIFY(reread);
    QVERIFY(reread->isMissionRunning());
    // Fewer samples than before shows that a new mission replaced the old one after the backup.
    QVERIFY(reread->missionSampleCount() < oldSamples.size());
}

void tst_MissionWriter::failedBackupLeavesTheLoggerAlone()
{
    MissionLine line(scenario(QStringLiteral("2024-05-01T12:00:30Z"), withMission));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    const QDateTime missionStart = device->missionStartTime();
    const int samples = device->missionSampleCount();
    // The queued interval change must be accepted (an empty error), so that the failure below
    // comes only from the backup.
    QVERIFY(device->setNewSampleInterval(120).isEmpty());

    // A plain file where the backup folder would have to be.
    QTemporaryDir dir;
    // A plain file named backup makes creating backup/inner fail.
    QFile blocker(dir.path() + QStringLiteral("/backup"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MissionSettings settings;
    settings.comment = QStringLiteral("Новый");
    settings.backupFolder = blocker.fileName() + QStringLiteral("/inner");
    const MissionResult result = MissionWriter(*device).start(settings);
    // Neither the new comment nor the 120 s interval may reach the logger.
    QCOMPARE(result.status, MissionResult::BackupFailed);
    QVERIFY(result.error.contains(settings.backupFolder));
    QVERIFY(result.backupFile.isEmpty());

    TabletDevice* reread = line.readLogger();
    QVERIFY(reread);
    QCOMPARE(reread->missionStartTime(), missionStart);
    QCOMPARE(reread->missionSampleCount(), samples);
    // 600 is the old mission's interval, not the 120 requested.
    QCOMPARE(reread->sampleInterval(), 600);
    QCOMPARE(reread->comment(), QStringLiteral("Склад"));
}

void tst_MissionWriter::noSamplesNoBackup()
{
    // With no mission fragment the logger holds no samples, so no backup is taken.
    MissionLine line(scenario(QStringLiteral("2024-05-01T12:00:30Z"), QString()));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    QTemporaryDir dir;
    MissionSettings settings;
    settings.backupFolder = dir.path() + QStringLiteral("/backup");
    const MissionResult result = MissionWriter(*device).start(settings);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QVERIFY(result.backupFile.isEmpty());
    // The folder must not even be created.
    QVERIFY(!QFile::exists(settings.backupFolder));
    QCOMPARE(MissionWriter::successText(result), QStringLiteral("Миссия успешно запущена!\nЖелаем приятной работы!"));
}

void tst_MissionWriter::waitsForASafeSecond_data()
{
    QTest::addColumn<QString>("loggerClock");
    QTest::addColumn<int>("waitMs");
    // Each row gives a logger clock and the wait expected before the mission is written, measured
    // on the line's virtual clock.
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
    const QDateTime before = line.line->bus().clock().now();
    MissionWriter writer(*device);
    QVERIFY(writer.start(settings).ok());
    const qint64 waited = before.msecsTo(line.line->bus().clock().now());
    // A non-zero wait must exceed waitMs by at least 1 ms and stay under one second more: the 5000
    // row accepts 5001 to 5999 ms, and the no-wait row accepts 0 to 999 ms.
    QVERIFY2(waited >= waitMs + (waitMs > 0 ? 1 : 0) && waited < waitMs + 1000, qPrintable(QString::number(waited)));

    // The clock was set one second after the wait, away from the minute's turn.
    TabletDevice* reread = line.readLogger();
    QVERIFY(reread);
    const int second = reread->deviceTime().time().second();
    // The clock read back must lie between seconds 2 and 54.
    QVERIFY2(second >= 2 && second < 55, qPrintable(reread->deviceTime().toString()));
}

// A QCoreApplication is enough, since only the line and the writer run.
QTEST_GUILESS_MAIN(tst_MissionWriter)
#include "tst_MissionWriter.moc"
