#include "core/LoggerTime.h"
#include "tests/support/ZoneScope.h"

#include <QtTest>

class TestLoggerTime : public QObject
{
    Q_OBJECT

private slots:
    void clockReadings_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("shown");

        QTest::newRow("Berlin winter") << QByteArray("Europe/Berlin") << "2024-01-15T12:00:00"
                                       << "2024-01-15T11:00:00"
                                       << "15.01.2024 12:00:00 3600";
        QTest::newRow("Berlin summer") << QByteArray("Europe/Berlin") << "2024-07-15T12:00:00"
                                       << "2024-07-15T10:00:00"
                                       << "15.07.2024 12:00:00 7200";
        QTest::newRow("Berlin skipped hour takes the offset before")
            << QByteArray("Europe/Berlin") << "2024-03-31T02:30:00"
            << "2024-03-31T01:30:00"
            << "31.03.2024 03:30:00 7200";
        QTest::newRow("Berlin last second before the gap") << QByteArray("Europe/Berlin") << "2024-03-31T01:59:59"
                                                           << "2024-03-31T00:59:59"
                                                           << "31.03.2024 01:59:59 3600";
        QTest::newRow("Berlin first second after the gap") << QByteArray("Europe/Berlin") << "2024-03-31T03:00:00"
                                                           << "2024-03-31T01:00:00"
                                                           << "31.03.2024 03:00:00 7200";
        QTest::newRow("Berlin repeated hour takes the earlier offset")
            << QByteArray("Europe/Berlin") << "2024-10-27T02:30:00"
            << "2024-10-27T00:30:00"
            << "27.10.2024 02:30:00 7200";
        QTest::newRow("Berlin after the repeated hour") << QByteArray("Europe/Berlin") << "2024-10-27T03:00:00"
                                                        << "2024-10-27T02:00:00"
                                                        << "27.10.2024 03:00:00 3600";
        QTest::newRow("UTC") << QByteArray("UTC") << "2024-03-31T02:30:00"
                             << "2024-03-31T02:30:00"
                             << "31.03.2024 02:30:00 0";
        QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << "2024-03-31T02:30:00"
                               << "2024-03-30T17:30:00"
                               << "31.03.2024 02:30:00 32400";
    }

    void clockReadings()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, reading);
        QFETCH(QString, instant);
        QFETCH(QString, shown);
        const ZoneScope inZone(zone);
        const QDateTime read = QDateTime::fromString(reading, Qt::ISODate);
        const QDateTime time = LoggerTime::fromClock(read.date(), read.time());
        QVERIFY(time.isValid());
        QCOMPARE(time.toUTC(), utcTime(instant));
        QCOMPARE(time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss ")) + QString::number(time.offsetFromUtc()), shown);
        // A clock set at that instant reads back as the same instant.
        const QDateTime back = QDateTime::fromSecsSinceEpoch(LoggerTime::clockSeconds(time), Qt::UTC);
        QCOMPARE(LoggerTime::fromClock(back), time);
    }

    void invalidReadingsStayInvalid()
    {
        QVERIFY(!LoggerTime::fromClock(QDate(2024, 2, 30), QTime(1, 0)).isValid());
        QVERIFY(!LoggerTime::fromClock(QDate(2024, 2, 1), QTime()).isValid());
        QVERIFY(!LoggerTime::fromClock(QDateTime()).isValid());
    }

    // Long series are shown through the cached offsets; they must match the toolkit's own local
    // time of every instant, across both changes and in a zone without any.
    void seriesMatchesEveryInstant_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
        QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo");
        QTest::newRow("UTC") << QByteArray("UTC");
    }

    void seriesMatchesEveryInstant()
    {
        QFETCH(QByteArray, zone);
        const ZoneScope inZone(zone);
        const QDateTime start = utcTime("2024-03-30T22:00:00");
        const qint64 interval = 600;
        const QDateTime epoch2000(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
        LoggerTime::LocalClock clock;
        for (qint64 k = 0; k < 30000; k += 7) {
            const QDateTime local = start.addSecs(k * interval).toLocalTime();
            const qint64 expected = epoch2000.secsTo(QDateTime(local.date(), local.time(), Qt::UTC));
            QCOMPARE(clock.secondsSince2000(start, k * interval), expected);
        }
    }

    void clockSecondsRunWithoutJumps()
    {
        const ZoneScope inZone("Europe/Berlin");
        // Set at 23:00 local on the eve of spring forward; eight hours later it shows 07:00.
        const QDateTime set = utcTime("2024-03-30T22:00:00");
        const qint64 shown = LoggerTime::clockSeconds(set) + 8 * 3600;
        QCOMPARE(QDateTime::fromSecsSinceEpoch(shown, Qt::UTC).time(), QTime(7, 0));
        QCOMPARE(LoggerTime::fromClockSeconds(shown).toUTC(), utcTime("2024-03-31T05:00:00"));
    }
};

QTEST_GUILESS_MAIN(TestLoggerTime)
#include "tst_LoggerTime.moc"
