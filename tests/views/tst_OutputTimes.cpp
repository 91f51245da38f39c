/*
 * Checks that each output of a mission shows a sample at the same local time: the CSV table, the
 * PDF report's rows, header and chart labels, the graph's axis captions, the state page and the
 * alarm table. Every case runs under a ZoneScope that sets the process time zone, including days
 * when the clocks change. The data-driven cases build a FakeLogger from a local clock time, while
 * loggersOnTheLineAgree reads four logger models from a simulated line. checkOutputs works from a
 * snapshot. It derives each sample's UTC second as the start plus k intervals and compares every
 * output against `shown`, the single reference formatter.
 */
#include "core/LoggerTime.h"
#include "data/CsvTable.h"
#include "data/TabletDevice_Data.h"
#include "report/SnapshotReport.h"
#include "tests/pdf/PdfCheck.h"
#include "tests/support/MissionLine.h"
#include "tests/support/FakeLogger.h"
#include "tests/support/TestSettings.h"
#include "tests/support/ZoneScope.h"
#include "views/AlarmTable.h"
#include "views/CurveAxisCaption.h"
#include "views/StateView.h"

#include <QtTest>

namespace {

// Formats a UTC second count in the current process zone, with the offset in force at that
// instant, so a skipped hour never appears and a repeated one shows its real offset.
QString shown(qint64 utcSeconds, const QString& format)
{
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).toString(format);
}

} // namespace

// Every output of one mission shows the same time for each sample: the instant the samples'
// elapsed intervals reach, in local time with the offset in force then.
class TestOutputTimes : public QObject
{
    Q_OBJECT

    TestSettings m_settings;
    // The report PDF is written here on every check; the same file name is overwritten each time.
    QTemporaryDir m_dir;

    // The CSV table's rows, the report's measurement rows and the graph's labels of a snapshot of
    // `device` show every sample at the local time of its instant; the state page and the report's
    // header name the same first and last sample.
    void checkOutputs(const TabletDevice& device)
    {
        TabletDevice_Data snapshot(&device);
        const int samples = snapshot.channel(0)->values.size();
        QVERIFY(samples > 1);
        const qint64 interval = snapshot.logInterval();
        const qint64 startUtc = snapshot.logStartTime().toSecsSinceEpoch();
        // For example, 12 samples at 900 s put the last sample 9900 s after the first.
        const qint64 lastUtc = startUtc + qint64(samples - 1) * interval;
        const QString seconds = QStringLiteral("dd.MM.yyyy HH:mm:ss");

        const QString pdfPath = m_dir.filePath(QStringLiteral("times.pdf"));
        // An empty return means the PDF was written.
        QVERIFY(savePdf(snapshot, pdfPath, 0, true).isEmpty());
        // Collapsing whitespace lets each report row match as " number time ".
        const QString report = PdfCheck::extractedText(pdfPath).simplified();
        const QStringList csvRows = CsvTable::text(snapshot, snapshot.saveTime()).split(QLatin1Char('\n'));
        // Sample rows start just after the header line. If the header is missing, indexOf gives
        // -1, and the +1 turns that into 0, which the next check rejects.
        const int firstRow
            = int(csvRows.indexOf(QRegularExpression(QStringLiteral("^---Время---;---Значение\\[.*\\]---$")))) + 1;
        QVERIFY(firstRow > 0);
        CurveAxisCaption axis;
        axis.setSeries(snapshot.logStartTime(), snapshot.logInterval());
        for (int k = 0; k < samples; ++k) {
            const qint64 at = startUtc + qint64(k) * interval;
            const QString expected = shown(at, seconds);
            QVERIFY2(csvRows.value(firstRow + k).startsWith(expected + QLatin1Char(';')),
                     qPrintable(expected + " / " + csvRows.value(firstRow + k)));
            // Report rows number samples from 1.
            QVERIFY2(report.contains(QStringLiteral(" %1 %2 ").arg(k + 1).arg(expected)), qPrintable(expected));
            // Axis captions give the date and the time to the minute on two lines.
            QCOMPARE(axis.label(k).text(), shown(at, QStringLiteral("yyyy-MM-dd\nHH:mm")));
        }

        const StateView state = StateView::of(&snapshot, false);
        const QString minutes = QStringLiteral("yyyy-MM-dd HH:mm");
        QVERIFY(!state.missionStart.isEmpty());
        QCOMPARE(state.firstSample, shown(startUtc, minutes));
        QCOMPARE(state.lastSample, shown(lastUtc, minutes));
        const QString header = QStringLiteral("dd.MM.yyyy HH:mm");
        // The report header gives the first and last sample to the minute.
        QVERIFY2(report.contains(QStringLiteral("Начало изммерений: ") + shown(startUtc, header)), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Конец измерений: ") + shown(lastUtc, header)), qPrintable(report));

        // Every time label of the chart is the local time of a minute on the axis, which reaches
        // a little past the samples: none in a skipped hour, none counted on past a change.
        QSet<QString> minutesShown;
        // The margin is half the mission span plus an hour on each side. With 12 samples at 900 s
        // it is 4950 + 3600 = 8550 s. Stepping whole UTC minutes from a minute-aligned start
        // yields only local times that exist.
        const qint64 margin = (lastUtc - startUtc) / 2 + 3600;
        for (qint64 at = startUtc - startUtc % 60 - margin; at <= lastUtc + margin; at += 60)
            minutesShown.insert(shown(at, QStringLiteral("dd.MM HH:mm")));
        // The lookbehind skips matches inside a full dd.MM.yyyy date. The lookahead skips times
        // followed by seconds, so only the chart's minute labels match.
        const QRegularExpression timeLabel(QStringLiteral("(?<![\\d.])(\\d\\d\\.\\d\\d \\d\\d:\\d\\d)(?![:\\d])"));
        int labels = 0;
        for (auto match = timeLabel.globalMatch(report); match.hasNext(); ++labels) {
            const QString label = match.next().captured(1);
            QVERIFY2(minutesShown.contains(label), qPrintable(label));
        }
        QVERIFY2(labels >= 3, qPrintable(report.left(2000)));
    }

private slots:
    // Columns: the zone, the local clock time of the first sample, the interval in seconds, the
    // sample count, and the expected local first and last times.
    void everyOutputAgrees_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");

        // 01:00 plus 11 × 900 s is 2 h 45 min. The UTC case shows 03:45, but Berlin shows 04:45
        // because the clock skips an hour.
        QTest::newRow("Berlin across spring forward")
            << QByteArray("Europe/Berlin") << "2024-03-31T01:00:00" << 900 << 12 << "31.03.2024 01:00:00"
            << "31.03.2024 04:45:00";
        // 02:30 does not exist that day in Berlin, so the first sample shows as 03:30.
        QTest::newRow("Berlin starting in the skipped hour")
            << QByteArray("Europe/Berlin") << "2024-03-31T02:30:00" << 600 << 8 << "31.03.2024 03:30:00"
            << "31.03.2024 04:40:00";
        // 01:30 plus 7 × 1800 s is 3.5 h. Tokyo, with no change, shows 05:00; Berlin shows 04:00
        // because an hour repeats.
        QTest::newRow("Berlin across fall back")
            << QByteArray("Europe/Berlin") << "2024-10-27T01:30:00" << 1800 << 8 << "27.10.2024 01:30:00"
            << "27.10.2024 04:00:00";
        // 02:30 plus 105 minutes shows as 03:15, so the start falls in the first pass through the
        // repeated hour.
        QTest::newRow("Berlin starting in the repeated hour")
            << QByteArray("Europe/Berlin") << "2024-10-27T02:30:00" << 900 << 8 << "27.10.2024 02:30:00"
            << "27.10.2024 03:15:00";
        // 219 days later both changes have passed and cancel out, leaving 12:00.
        QTest::newRow("Berlin across both changes, a day apart")
            << QByteArray("Europe/Berlin") << "2024-03-30T12:00:00" << 86400 << 220 << "30.03.2024 12:00:00"
            << "04.11.2024 12:00:00";
        QTest::newRow("UTC") << QByteArray("UTC") << "2024-03-31T01:00:00" << 900 << 12 << "31.03.2024 01:00:00"
                             << "31.03.2024 03:45:00";
        QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << "2024-10-27T01:30:00" << 1800 << 8
                               << "27.10.2024 01:30:00"
                               << "27.10.2024 05:00:00";
    }

    void everyOutputAgrees()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, clock);
        QFETCH(int, interval);
        QFETCH(int, samples);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // Set before the logger is built, so every time computed below sees the case's zone.
        const ZoneScope inZone(zone);

        FakeLogger logger = FakeLogger::withoutLog();
        // The ISO string is split into its date (the first 10 characters) and its time (from
        // character 11).
        logger.fields.firstSampleTime = LoggerTime::fromClock(QDate::fromString(clock.left(10), Qt::ISODate),
                                                              QTime::fromString(clock.mid(11), Qt::ISODate));
        logger.fields.missionStartTime = logger.fields.firstSampleTime;
        logger.fields.sampleInterval = interval;
        logger.logSamples(samples, true, false);
        const qint64 startUtc = logger.logStartTime().toSecsSinceEpoch();
        const QString seconds = QStringLiteral("dd.MM.yyyy HH:mm:ss");
        // Confirms the case's expected times before comparing the outputs against them.
        QCOMPARE(shown(startUtc, seconds), first);
        QCOMPARE(shown(startUtc + qint64(samples - 1) * interval, seconds), last);
        checkOutputs(logger);
    }

    // Each family on the simulated line, its mission begun before a change and read after it.
    void loggersOnTheLineAgree_data()
    {
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // In Berlin, 00:30Z is 01:30 in winter time, and the last sample at 02:30Z is 04:30 in
        // summer time.
        QTest::newRow("spring forward") << "2024-03-31T00:30:00Z"
                                        << "2024-03-31T02:35:00Z"
                                        << "31.03.2024 01:30:00"
                                        << "31.03.2024 04:30:00";
        // 23:30Z is 01:30 in summer time, and the last sample at 01:30Z is 02:30 in winter time.
        QTest::newRow("fall back") << "2024-10-26T23:30:00Z"
                                   << "2024-10-27T01:35:00Z"
                                   << "27.10.2024 01:30:00"
                                   << "27.10.2024 02:30:00";
    }

    void loggersOnTheLineAgree()
    {
        QFETCH(QString, started);
        QFETCH(QString, clock);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const ZoneScope inZone("Europe/Berlin");
        QByteArray scenario = R"({ "clock": "CLOCK", "loggers": [
    { "model": "DS1921G", "serial": "000000192101", "mission": { "started": "STARTED", "rate": 10, "high": 15 } },
    { "model": "DS1922L", "serial": "000000192201", "mission": { "started": "STARTED", "rate": 10 } },
    { "model": "DS1923", "serial": "000000192301", "mission": { "started": "STARTED", "rate": 10, "channels": "both" } },
    { "model": "DS1925", "serial": "000000192501", "mission": { "started": "STARTED", "rate": 10 } } ] })";
        // Each row's clock and start replace the placeholders in the scenario text, which is
        // changed in place.
        MissionLine line(scenario.replace("CLOCK", clock.toLatin1()).replace("STARTED", started.toLatin1()));
        QCOMPARE(line.session->deviceCount(), 4);
        for (int index = 0; index < 4; ++index) {
            const TabletDevice* device = line.readLogger(index);
            QVERIFY(device);
            const QString model = device->modelName();
            const QString seconds = QStringLiteral("dd.MM.yyyy HH:mm:ss");
            // The model is appended so that a failed comparison names the logger.
            QCOMPARE(device->firstSampleTime().toString(seconds) + ' ' + model, first + ' ' + model);
            QCOMPARE(device->lastSampleTime().toString(seconds) + ' ' + model, last + ' ' + model);
            checkOutputs(*device);
            // The DS1921's alarm table: the whole mission above its high limit, from the first
            // sample to one interval past the last.
            if (device->alarmStamps()) {
                const QVector<QStringList> rows = alarmTableRows(*device->alarmStamps());
                const QString minutes = QStringLiteral("yyyy-MM-dd HH:mm");
                // A header row and one alarm row. mid(1) drops the type column, leaving the start
                // and end.
                QCOMPARE(rows.size(), 2);
                QCOMPARE(rows.at(1).mid(1),
                         QStringList({device->firstSampleTime().toString(minutes),
                                      device->lastSampleTime().addSecs(600).toString(minutes)}));
            }
            // A failure inside checkOutputs returns only from that helper, so the loop checks the
            // test's state itself, stops, and logs which model failed.
            if (QTest::currentTestFailed())
                return qWarning("in the outputs of the %s", qPrintable(model));
        }
    }
};

QTEST_MAIN(TestOutputTimes)
#include "tst_OutputTimes.moc"
