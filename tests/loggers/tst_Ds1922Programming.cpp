// Starting and stopping missions, the clock stop and the comment of a DS1922/DS1923, as the
// emulator sees them byte for byte.
#include "Ds1922TestLine.h"

#include <QTextCodec>
#include <QtTest>

namespace {

QByteArray cp1251(const QString& text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

} // namespace

class TestDs1922Programming : public QObject
{
    Q_OBJECT

private slots:
    void startMissionWritesTheRegisters()
    {
        Ds1922TestLine t{Ds1922Chip::DS1923};
        // A mission still runs and its memory is not cleared: both must be dealt with first.
        t.startMission(0x01, 60);
        // Ten minutes of a one-minute temperature mission leave the logger running with samples in
        // memory.
        t.advance(600);
        TabletDevice_DS1922* device = t.device();
        QVERIFY(Ds1922TestLine::readAll(*device));
        QVERIFY(device->isMissionRunning());

        // Clock set to 08:30:15; with the 90 s delay below becoming 2 minutes, the mission starts
        // at 08:32:15.
        device->setClockSetTime(QDateTime(QDate(2024, 2, 1), QTime(8, 30, 15), Qt::LocalTime));
        device->setNewChannelMode(0);
        // 16-bit temperature with 8-bit humidity: 2560 samples fit in the log.
        device->setNewTemperatureHighResolution(1);
        device->setNewHumidityHighResolution(0);
        device->setNewSecondsSampling(1);
        // An empty string means the value was accepted.
        QCOMPARE(device->setNewSampleInterval(10), QString());
        QCOMPARE(device->setNewStartDelay(90), QString());
        // Rollover on: the counter may run past the capacity.
        QVERIFY(device->setNewRollover(true));
        QCOMPARE(device->setNewTemperatureThresholds({90, 140}), QString());
        QCOMPARE(device->setNewHumidityThresholds({100, 180}), QString());
        QCOMPARE(device->newLogCapacity(), 2560);
        QCOMPARE(device->newMissionStartTime(), QDateTime(QDate(2024, 2, 1), QTime(8, 32, 15), Qt::LocalTime));
        // End = start + capacity × interval = start + 2560 × 10 s.
        QCOMPARE(device->newMissionEndTime(), device->newMissionStartTime().addSecs(2560 * 10));
        QVERIFY(device->startMission());

        const QByteArray registers = t.chip->readableMemory().mid(0x200, 0x40);
        // BCD, seconds first: 15 s, 30 min, 08 h, day 01, month 02, year 24.
        QCOMPARE(registers.left(6), QByteArray::fromHex("153008010224")); // clock, BCD
        // Rate 0Ah then 00h, then raw thresholds 90 and 140 for temperature, 100 and 180 for
        // humidity.
        QCOMPARE(registers.mid(0x06, 6), QByteArray::fromHex("0A005A8C64B4")); // 10 s, thresholds
        // Status C2h at 215h keeps bit 1, the mission-running bit that stopMission clears below.
        QCOMPARE(registers.mid(0x10, 6), QByteArray::fromHex("030303D770C2")); // enables, controls, status
        QCOMPARE(registers.mid(0x16, 3), QByteArray::fromHex("020000")); // 2 minutes
        QCOMPARE(registers.mid(0x20, 3), QByteArray::fromHex("000000")); // memory was cleared
        QCOMPARE(quint8(registers.at(0x27)), quint8(0x00)); // no passwords
        // Any recorded violations are joined into the failure message.
        QVERIFY2(t.chip->violations().isEmpty(), qPrintable(t.chip->violations().join(QLatin1Char('\n'))));

        QVERIFY(device->isMissionRunning());
        // Right after the start the 2-minute delay is still running.
        QCOMPARE(device->missionStateText(), QStringLiteral("Ожидание задержки"));
        QCOMPARE(device->logCapacity(), 2560);
        QVERIFY(!device->usesSettingsPasswords());

        // Two minutes later the samples come every 10 s, both channels, first stamped 08:32:15.
        t.advance(120 + 50);
        QVERIFY(Ds1922TestLine::readAll(*device));
        // 170 s later: the 120 s delay, then samples at 0, 10, …, 50 s, six in all.
        QCOMPARE(device->missionSampleCount(), 6);
        QCOMPARE(device->channelCount(), 2);
        QCOMPARE(device->channel(1)->values.size(), 6);
        QCOMPARE(device->firstSampleTime(), QDateTime(QDate(2024, 2, 1), QTime(8, 32, 15), Qt::LocalTime));
        // After the delay the state reads as running.
        QCOMPARE(device->missionStateText(), QStringLiteral("Идёт выпонение миссии"));

        QVERIFY(device->stopMission());
        QVERIFY(!device->isMissionRunning());
        QCOMPARE(t.chip->peek(0x215) & 0x02, 0);
        QCOMPARE(device->missionStateText(), QStringLiteral("Миссия остановлена"));
        // A second stop, with no mission running, still reports success.
        QVERIFY(device->stopMission()); // nothing left to stop
    }

    void modesFixTheChannels_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("control");
        // Mode 1 logs temperature only (control C1h), mode 2 humidity only (C2h); a DS1922T has no
        // humidity, so mode 0 still gives C1h.
        QTest::newRow("DS1923 temperature only") << 0x20 << 1 << 0xC1;
        QTest::newRow("DS1923 humidity only") << 0x20 << 2 << 0xC2;
        QTest::newRow("DS1922T, mode fixed to temperature") << 0x60 << 0 << 0xC1;
    }

    void modesFixTheChannels()
    {
        QFETCH(int, configuration);
        QFETCH(int, mode);
        QFETCH(int, control);
        Ds1922TestLine t{quint8(configuration)};
        TabletDevice_DS1922* device = t.device();
        device->setNewChannelMode(mode);
        QVERIFY(device->startMission());
        QCOMPARE(int(t.chip->peek(0x213)), control);
        // Each logged channel gets 03h in its enable byte at 210h or 211h; the other stays 00h.
        QCOMPARE(int(t.chip->peek(0x210)), (control & 0x01) ? 0x03 : 0x00);
        QCOMPARE(int(t.chip->peek(0x211)), (control & 0x02) ? 0x03 : 0x00);
        // Minutes sampling by default: 60 s is one minute in the rate register.
        QCOMPARE(t.chip->readableMemory().mid(0x206, 2), QByteArray::fromHex("0100"));
        QVERIFY(t.chip->violations().isEmpty());
    }

    void clockStopForStorage()
    {
        Ds1922TestLine t{Ds1922Chip::DS1922L};
        TabletDevice_DS1922* device = t.device();
        // A mission runs first; stopping the clock also ends it.
        QVERIFY(device->startMission());
        QVERIFY(device->canStopClock());
        QVERIFY(device->setClockStopped(true));
        QVERIFY(device->isClockStopped());
        QVERIFY(!device->isMissionRunning());
        // Bit 0 of 212h is cleared while the clock stands.
        QCOMPARE(t.chip->peek(0x212) & 0x01, 0);
        const QDateTime frozen = t.chip->chipTime();
        t.advance(3600);
        QCOMPARE(t.chip->chipTime(), frozen);
        QVERIFY(device->setClockStopped(true)); // already stopped

        // A new mission starts the clock again; stopped and restarted, it goes on from where it stood.
        QVERIFY(device->startMission());
        QVERIFY(!device->isClockStopped());
        QVERIFY(device->setClockStopped(true));
        const QDateTime stoppedAt = t.chip->chipTime();
        t.advance(100);
        QVERIFY(device->setClockStopped(false));
        t.advance(5);
        // The 100 s spent stopped add nothing; only the 5 s since restarting count.
        QCOMPARE(t.chip->chipTime(), stoppedAt.addSecs(5));
        QVERIFY(t.chip->violations().isEmpty());
    }

    void comment()
    {
        Ds1922TestLine t{Ds1922Chip::DS1922L};
        TabletDevice_DS1922* device = t.device();
        QVERIFY(Ds1922TestLine::readAll(*device));
        // 31 characters leave at least one 00h in the 32-byte field at 80h.
        QCOMPARE(device->maxCommentLength(), 31);

        const QString text = QStringLiteral("Холодильник №7");
        QCOMPARE(device->writeComment(text), QString());
        QCOMPARE(device->comment(), text);
        // Windows-1251 gives one byte per character, padded with 00h to 32; the device's image is
        // updated as well as the chip.
        QCOMPARE(t.chip->readableMemory().mid(0x80, 32), cp1251(text).leftJustified(32, char(0)));
        QCOMPARE(device->memoryImage().mid(0x80, 32), cp1251(text).leftJustified(32, char(0)));

        const QString longest(31, QLatin1Char('x'));
        QCOMPARE(device->writeComment(longest), QString());
        // 32 characters are refused and the stored comment stays as it was.
        QCOMPARE(device->writeComment(longest + QLatin1Char('x')),
                 QStringLiteral("Слишком длинный комментарий. Максимальный размер 31 символов"));
        QCOMPARE(device->comment(), longest);

        // An unchanged text needs no line at all; a changed one fails without the logger.
        t.line.line().bus().lift(1);
        QCOMPARE(device->writeComment(longest), QString());
        QCOMPARE(device->writeComment(QStringLiteral("новый")), QStringLiteral("Ошибка записи комментария"));
        t.line.line().bus().touch(1);

        // An empty comment really clears the logger's.
        QCOMPARE(device->writeComment(QString()), QString());
        QCOMPARE(t.chip->readableMemory().mid(0x80, 32), QByteArray(32, char(0)));
        // Reading the registers again shows the cleared comment comes back from the chip, not from
        // a kept copy.
        QVERIFY(device->readRegisters());
        QCOMPARE(device->comment(), QString());
    }
};

QTEST_GUILESS_MAIN(TestDs1922Programming)
#include "tst_Ds1922Programming.moc"
