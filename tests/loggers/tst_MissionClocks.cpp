// Mission times of every logger family read over the simulated line, in a zone with summer time
// and in zones without: the clock, the mission start and every sample's instant.
#include "core/LoggerTime.h"
#include "onewire/DeviceLoader.h"
#include "onewire/OneWirePort.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "sim/SimPort.h"
#include "tests/support/ScenarioLine.h"
#include "tests/support/ZoneScope.h"

#include <QtTest>

#include <memory>

namespace {

const QStringList families = {QStringLiteral("DS1921G"), QStringLiteral("DS1922L"), QStringLiteral("DS1925")};
constexpr int rateMinutes = 10;

QString logger(const QString& model, int index, const QDateTime& started, int delayMinutes)
{
    // Every sample at 21 °C lies below the low limit, so the DS1921 records one alarm period.
    return QStringLiteral(R"({"model": "%1", "serial": "00000000%2", "mission": {"started": "%3", "rate": %4,
                              "delayMinutes": %5, "low": 30, "high": 80}})")
        .arg(model, QString::number(0x12A0 + index, 16).toUpper(), started.toString(Qt::ISODate))
        .arg(rateMinutes)
        .arg(delayMinutes);
}

QByteArray scenario(const QDateTime& lineStart, const QStringList& loggers)
{
    return QStringLiteral(R"({"clock": "%1", "loggers": [%2]})")
        .arg(lineStart.toString(Qt::ISODate), loggers.join(QLatin1Char(',')))
        .toUtf8();
}

// A scenario's line behind the "sim" port with every logger read in full.
struct ReadLine : ScenarioLine
{
    explicit ReadLine(const QByteArray& json)
        : ScenarioLine(json)
    {
        session.poll();
        struct : DeviceLoader::Observer
        {
            bool mayContinue() override { return true; }
            void progressed(int, bool) override { }
        } observer;
        for (int i = 0; i < session.deviceCount(); ++i)
            if (DeviceLoader::load(session.device(i), observer).status == DeviceLoader::Status::Done)
                devices.append(session.device(i));
    }

    OneWireSession session;
    QVector<TabletDevice*> devices;
};

} // namespace

class TestMissionClocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OneWirePort::addBackend(SimPort::backend()); }

    void missionTimes_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QDateTime>("started");
        QTest::addColumn<int>("delayMinutes");
        QTest::addColumn<QDateTime>("lineStart");

        struct Case
        {
            const char* name;
            const char* started;
            int delayMinutes;
            const char* lineStart;
        };
        // Berlin's changes of 2024: 31.03 01:00 UTC (02:00 → 03:00), 27.10 01:00 UTC (03:00 → 02:00).
        const Case cases[] = {
            {"across spring forward", "2024-03-30T22:00:00", 0, "2024-03-31T06:00:00"},
            {"across fall back", "2024-10-26T22:00:00", 0, "2024-10-27T06:00:00"},
            // Written at 01:30 winter time: after the delay the clock shows 02:30, a time the
            // computer skips.
            {"stamp in the skipped hour", "2024-03-31T00:30:00", 60, "2024-03-31T04:00:00"},
            {"start in the repeated hour, first time", "2024-10-27T00:40:00", 0, "2024-10-27T04:00:00"},
            {"start in the repeated hour, second time", "2024-10-27T01:40:00", 0, "2024-10-27T04:00:00"},
        };
        for (const char* zone : {"Europe/Berlin", "UTC", "Asia/Tokyo"})
            for (const Case& c : cases)
                for (const QString& model : families)
                    QTest::addRow("%s, %s, %s", zone, c.name, qPrintable(model))
                        << QByteArray(zone) << model << utcTime(c.started) << c.delayMinutes << utcTime(c.lineStart);
    }

    // A clock set in local time when the mission was written counts elapsed time from there; its
    // readings and stamps are read as local time on the date they show (a skipped time with the
    // offset before the change, a repeated one with the earlier offset), and the samples follow
    // the start whole intervals of elapsed time apart.
    void missionTimes()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, model);
        QFETCH(QDateTime, started);
        QFETCH(int, delayMinutes);
        QFETCH(QDateTime, lineStart);
        const ZoneScope inZone(zone);

        ReadLine line(scenario(lineStart, {logger(model, 0, started, delayMinutes)}));
        QCOMPARE(line.devices.size(), 1);
        const TabletDevice& device = *line.devices.first();

        const qint64 setDigits = LoggerTime::clockSeconds(started);
        QCOMPARE(device.deviceTime(), LoggerTime::fromClockSeconds(setDigits + started.secsTo(lineStart)));
        const QDateTime start = LoggerTime::fromClockSeconds(setDigits + delayMinutes * 60);
        QVERIFY(start.isValid());
        QCOMPARE(device.missionStartTime(), start);
        QCOMPARE(device.firstSampleTime(), start);
        QCOMPARE(device.logStartTime(), start);

        const qint64 interval = rateMinutes * 60;
        QCOMPARE(device.logInterval(), int(interval));
        const int count = int(started.addSecs(delayMinutes * 60).secsTo(lineStart) / interval) + 1;
        QCOMPARE(device.missionSampleCount(), count);
        QCOMPARE(device.channel(0)->values.size(), count);
        QCOMPARE(device.lastSampleTime().toMSecsSinceEpoch(),
                 start.toMSecsSinceEpoch() + (count - 1) * interval * 1000);
        // Arithmetic on an instant is elapsed time across a change, and every sample shows a time.
        for (int k = 0; k < count; ++k) {
            const QDateTime sample = start.addSecs(k * interval);
            QCOMPARE(sample.toSecsSinceEpoch(), start.toSecsSinceEpoch() + k * interval);
            QVERIFY(!sample.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).isEmpty());
        }
        // The DS1921 alone keeps alarm periods.
        QCOMPARE(device.hasAlarmList(), model == QLatin1String("DS1921G"));
        if (device.hasAlarmList()) {
            const QStringList& alarms = *device.alarmStamps();
            QCOMPARE(alarms.size(), 6);
            QCOMPARE(alarms.at(4), start.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            QCOMPARE(alarms.at(5), start.addSecs(count * interval).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        }
    }

    // A new mission sets the clock to the local time of the instant it is given, summer time
    // included; the clock then shows it back.
    void newMissionSetsTheLocalTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("shown");
        for (const QString& model : families) {
            QTest::addRow("Berlin, %s", qPrintable(model))
                << QByteArray("Europe/Berlin") << model << "01.07.2024 12:00";
            QTest::addRow("Tokyo, %s", qPrintable(model)) << QByteArray("Asia/Tokyo") << model << "01.07.2024 19:00";
        }
    }

    void newMissionSetsTheLocalTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, model);
        QFETCH(QString, shown);
        const ZoneScope inZone(zone);
        const QDateTime now = utcTime(QStringLiteral("2024-07-01T10:00:00"));
        ReadLine line(scenario(now, {QStringLiteral(R"({"model": "%1", "serial": "0000000012A0"})").arg(model)}));
        QCOMPARE(line.devices.size(), 1);
        TabletDevice& device = *line.devices.first();
        device.setClockSetTime(now);
        QCOMPARE(device.setNewSampleInterval(600), QString());
        QVERIFY(device.startMission());
        QVERIFY(device.readRegisters());
        QVERIFY2(qAbs(device.deviceTime().secsTo(line.line->bus().clock().now())) <= 2,
                 qPrintable(device.deviceTime().toString(Qt::ISODate)));
        QCOMPARE(device.deviceTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")), shown);
    }

    // Missions all started at 22:00 UTC on the eve of spring forward, read at 06:00 UTC: every
    // family stamps 23:00 winter time and its clock, set then and counting elapsed time, shows
    // 07:00 while the computer shows 08:00 summer time.
    void familiesAgreeAcrossSpringForward()
    {
        const ZoneScope inZone("Europe/Berlin");
        const QDateTime started = utcTime(QStringLiteral("2024-03-30T22:00:00"));
        QStringList loggers;
        for (int i = 0; i < families.size(); ++i)
            loggers << logger(families.at(i), i, started, 0);
        ReadLine line(scenario(utcTime(QStringLiteral("2024-03-31T06:00:00")), loggers));
        QCOMPARE(line.devices.size(), families.size());
        for (const TabletDevice* device : qAsConst(line.devices)) {
            QVERIFY2(device->missionStartTime() == started, qPrintable(device->modelName()));
            QCOMPARE(device->missionStartTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                     QStringLiteral("30.03.2024 23:00:00"));
            QCOMPARE(device->deviceTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                     QStringLiteral("31.03.2024 07:00:00"));
            QCOMPARE(device->lastSampleTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                     QStringLiteral("31.03.2024 08:00:00"));
            QCOMPARE(device->missionSampleCount(), 49);
        }
    }
};

QTEST_GUILESS_MAIN(TestMissionClocks)
#include "tst_MissionClocks.moc"
