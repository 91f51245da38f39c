// Scenario entries for the DS1922/DS1923 emulator, and the built-in line's loggers of that family.
#include "sim/SimScenario.h"

#include "sim/chips/Ds1922Chip.h"

#include <QtTest>

namespace {

// Returns null when the chip at the index is not a Ds1922Chip; builtInLineHasRunningMissions uses
// that to skip other chips.
Ds1922Chip* chipAt(SimLine& line, int index)
{
    return dynamic_cast<Ds1922Chip*>(&line.bus().chip(index));
}

// 24-bit little-endian counter from three peeked bytes, as at 0220h for mission samples.
quint32 counter24(Ds1922Chip& chip, int address)
{
    return chip.peek(address) | (chip.peek(address + 1) << 8) | (chip.peek(address + 2) << 16);
}

QByteArray scenario(const QString& logger)
{
    // Wraps one logger object in a full scenario whose line clock starts at 2024-05-01 10:00 UTC
    // with an empty adapter. The logger text is spliced in verbatim.
    return QStringLiteral(R"({"clock": "2024-05-01T10:00:00Z", "adapter": {}, "loggers": [%1]})").arg(logger).toUtf8();
}

} // namespace

class TestDs1922ChipFactory : public QObject
{
    Q_OBJECT

private slots:
    void fullEntry()
    {
        QString error;
        auto line = SimScenario::fromJson(scenario(QStringLiteral(R"(
            {"model": "DS1923", "serial": "000000ABCDEF", "clock": "2024-05-01T12:30:00",
             "calibration": "3DC0 3DE0 8340 8300",
             "passwords": {"read": "читать", "full": "FullPass"}, "comment": "Склад 3",
             "temperature": 10.0, "humidity": {"mean": 100.0},
             "mission": {"started": -3600, "rate": 1, "channels": "both", "humidityHighResolution": true,
                         "rollover": true, "low": 5.0, "high": 30.0, "humidityLow": 10, "humidityHigh": 90},
             "memory": {"0x90": "48 69 00"}})")),
                                          &error);
        QVERIFY2(line, qPrintable(error));
        // The logger is the chip at bus index 1.
        Ds1922Chip* chip = chipAt(*line, 1);
        QVERIFY(chip);
        // Serial 000000ABCDEF is stored low byte first after family 41h, as ef cd ab 00 00 00. The
        // last ROM byte is taken from the chip itself.
        QCOMPARE(chip->rom().toHex(), QByteArray("41efcdab000000") + chip->rom().right(1).toHex());
        QCOMPARE(chip->peek(0x226), quint8(Ds1922Chip::DS1923));

        // An hour of minutes, first sample at the start: 61 samples, humidity high alarm.
        QCOMPARE(counter24(*chip, 0x220), 61u);
        // C0h fixed bits, rollover 10h, 16-bit humidity 08h, humidity 02h, temperature 01h.
        QCOMPARE(chip->peek(0x213), quint8(0xC0 | 0x10 | 0x08 | 0x02 | 0x01));
        QCOMPARE(chip->peek(0x208), quint8(92)); // (5 + 41) × 2
        QCOMPARE(chip->peek(0x214) & 0x0F, 0x08);
        QCOMPARE(chip->peek(0x1000), quint8(102)); // 10 °C: (10 + 41) × 2
        // 8-bit temperature with 16-bit humidity puts the humidity log at 1A00h, as in
        // twoChannelLayouts.
        QCOMPARE(chip->readableMemory().mid(0x1A00, 2), QByteArray::fromHex("CD70"));
        // The mission start is stamped in chip time. The chip reads 12:30 at the line's 10:00, so
        // the 09:00 start shows as 11:30:00 on 2024-05-01.
        QCOMPARE(chip->readableMemory().mid(0x219, 6), QByteArray::fromHex("003011010524"));

        QCOMPARE(chip->readableMemory().mid(0x240, 8), QByteArray::fromHex("3DC03DE083408300"));
        // Giving passwords turns them on: 0227h is AAh.
        QCOMPARE(chip->peek(0x227), quint8(0xAA));
        QCOMPARE(chip->peek(0x228), quint8(0xF7)); // "ч" in Windows-1251
        // The comment text is stored at 0080h in the same encoding.
        QCOMPARE(chip->readableMemory().mid(0x80, 8), QByteArray("\xD1\xEA\xEB\xE0\xE4 3", 8));
        // The memory entry's hex bytes land verbatim at 0090h.
        QCOMPARE(chip->readableMemory().mid(0x90, 3), QByteArray("Hi", 3));
        QCOMPARE(chip->chipTime(), QDateTime(QDate(2024, 5, 1), QTime(12, 30), Qt::LocalTime));
    }

    void passwordsSwitchedOff()
    {
        QString error;
        auto line = SimScenario::fromJson(
            scenario(
                QStringLiteral(R"({"model": "DS1922E", "serial": "2", "passwords": {"full": "x", "enabled": false}})")),
            &error);
        QVERIFY2(line, qPrintable(error));
        // "enabled": false leaves 0227h at 00h, yet the full password is still stored at 0230h.
        QCOMPARE(chipAt(*line, 1)->peek(0x227), quint8(0x00));
        QCOMPARE(chipAt(*line, 1)->peek(0x230), quint8('x'));
    }

    void badEntries_data()
    {
        // reason only needs to be a substring of the error, so rows may give just its start.
        QTest::addColumn<QString>("logger");
        QTest::addColumn<QString>("reason");
        QTest::newRow("humidity on a DS1922")
            << R"({"model": "DS1922L", "serial": "1", "mission": {"started": -60, "channels": "both"}})"
            << "no humidity sensor";
        QTest::newRow("mission in the future") << R"({"model": "DS1922T", "serial": "1", "mission": {"started": 60}})"
                                               << "\"mission.started\": must be a time not after the line's start";
        QTest::newRow("odd calibration") << R"({"model": "DS1922F", "serial": "1", "calibration": "3DC0 3D"})"
                                         << "\"calibration\": must be up to 15 words";
        // 2FFFh is the last of the 12288 addresses, so two bytes from there overrun by one.
        QTest::newRow("memory beyond the end")
            << R"({"model": "DS1922E", "serial": "1", "memory": {"0x2FFF": "00 00"}})"
            << "\"memory.0x2FFF\": 2 bytes reach beyond the memory of 12288 bytes";
        QTest::newRow("sensor period") << R"({"model": "DS1923", "serial": "1", "humidity": {"periodHours": 0}})"
                                       << "\"humidity.periodHours\": must be greater than 0";
        QTest::newRow("sensor text") << R"({"model": "DS1923", "serial": "1", "temperature": "warm"})"
                                     << "\"temperature\": must be a number or";
    }

    void badEntries()
    {
        QFETCH(QString, logger);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!SimScenario::fromJson(scenario(logger), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void builtInLineHasRunningMissions()
    {
        QString error;
        // Every Ds1922Chip on the built-in line must be mid-mission (status bit 1) with over 100
        // samples; other chips are skipped.
        auto line = SimScenario::loadLine(SimScenario::builtInFile(), &error);
        QVERIFY2(line, qPrintable(error));
        QStringList models;
        for (int i = 0; i < line->bus().chipCount(); ++i) {
            Ds1922Chip* chip = chipAt(*line, i);
            if (!chip)
                continue;
            models << QString::number(chip->peek(0x226), 16);
            QCOMPARE(chip->peek(0x215) & 0x02, 0x02);
            QVERIFY(counter24(*chip, 0x220) > 100);
        }
        models.sort();
        // Model bytes are collected in hex, so the line holds exactly two such loggers, one with
        // each of these model bytes.
        QCOMPARE(models, QStringList({QStringLiteral("20"), QStringLiteral("40")}));
    }
};

QTEST_GUILESS_MAIN(TestDs1922ChipFactory)
#include "tst_Ds1922ChipFactory.moc"
