// The DS1921 image decoder on images made by hand, without a line.
#include "loggers/Ds1921Image.h"
#include "tests/support/ZoneScope.h"

#include <QtTest>

namespace {

// Both rangeOf and modelOf take the model, and the temperature range, from this ROM's family byte.
const RomCode romG{0x21, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x00};

/// A blank 8 KB image with a stopped mission stamped 2024-05-20 10:00, every 10 minutes.
QByteArray missionImage(int samples, bool rollover)
{
    QByteArray image(Ds1921Image::size, '\0');
    image.replace(Ds1921Image::missionStampRegister, 5, QByteArray::fromHex("0010200524"));
    // The decoder turns this rate byte into a 600 second interval, as
    // shortImagesLeaveWhatWasDecoded checks.
    image[Ds1921Image::sampleRateRegister] = 10;
    image[Ds1921Image::controlRegister] = char(rollover ? 0x08 : 0x00);
    // A three-byte count, low byte first: 5000 is 0x001388 and is stored as 88 13 00.
    image.replace(Ds1921Image::missionCounterRegister, 3,
                  QByteArray(1, char(samples)) + char(samples >> 8) + char(samples >> 16));
    return image;
}

/// An alarm record: the mission sample count of its first sample and its length in samples.
void putRecord(QByteArray& image, int address, int count, int duration)
{
    // A three-byte sample count, low byte first, then one byte for the duration.
    image.replace(address, 4, QByteArray(1, char(count)) + char(count >> 8) + char(count >> 16) + char(duration));
}

} // namespace

class TestDs1921Image : public QObject
{
    Q_OBJECT

private slots:
    void shortImagesLeaveWhatWasDecoded()
    {
        const TabletDevice::Range range = Ds1921Image::rangeOf(Ds1921Image::modelOf(romG));
        Ds1921Registers registers;
        registers.interval = 42;
        // An image shorter than the registers fails and leaves the old interval of 42 untouched.
        QVERIFY(!Ds1921Image::decodeRegisters(missionImage(5, false).left(Ds1921Image::registersEnd - 1), range,
                                              registers));
        QCOMPARE(registers.interval, 42);

        const QByteArray almostFull = missionImage(5, false).left(Ds1921Image::size - 1);
        // One byte short of a full image still decodes the registers, but decodeLog leaves the log
        // as it found it.
        QVERIFY(Ds1921Image::decodeRegisters(almostFull, range, registers));
        QCOMPARE(registers.interval, 600);
        Ds1921Log log;
        log.alarmTable = QStringList{"kept"};
        Ds1921Image::decodeLog(almostFull, registers, range, log);
        QCOMPARE(log.alarmTable, QStringList{"kept"});
        QVERIFY(log.temperatures.values.isEmpty());
    }

    void alarmRecordsMakeOneTable()
    {
        // Fixing the zone keeps the formatted times the same on every machine.
        ZoneScope zone("UTC");
        const TabletDevice::Range range = Ds1921Image::rangeOf(Ds1921Image::modelOf(romG));
        QByteArray image = missionImage(12, false);
        // Two low periods that touch become one; the high one falls between by its start.
        putRecord(image, Ds1921Image::lowAlarmStamps, 1, 2);
        putRecord(image, Ds1921Image::lowAlarmStamps + 4, 3, 1);
        putRecord(image, Ds1921Image::lowAlarmStamps + 8, 7, 3);
        putRecord(image, Ds1921Image::highAlarmStamps, 5, 1);
        Ds1921Registers registers;
        QVERIFY(Ds1921Image::decodeRegisters(image, range, registers));
        Ds1921Log log;
        Ds1921Image::decodeLog(image, registers, range, log);
        QCOMPARE(log.alarmTable,
                 (QStringList{"Выход за порог", "Начало", "Конец", //
                              "Нижний", "2024-05-20 10:00", "2024-05-20 10:30", //
                              "Верхний", "2024-05-20 10:40", "2024-05-20 10:50", //
                              "Нижний", "2024-05-20 11:00", "2024-05-20 11:30"}));
    }

    void countersOfAnyValueStayInsideTheLog_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("rollover");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("oldestIndex");
        QTest::newRow("one sample") << 1 << false << 1 << 0;
        QTest::newRow("largest counter, one-shot") << 0xFFFFFF << false << 2048 << 0;
        // With rollover the log keeps the last 2048 samples, and the oldest sits at the count
        // modulo 2048: 0xFFFFFF gives 2047 and 5000 gives 904. A one-shot mission keeps its first
        // 2048.
        QTest::newRow("largest counter, rollover") << 0xFFFFFF << true << 2048 << 2047;
        QTest::newRow("5000 samples, rollover") << 5000 << true << 2048 << 904;
    }

    void countersOfAnyValueStayInsideTheLog()
    {
        QFETCH(int, samples);
        QFETCH(bool, rollover);
        QFETCH(int, kept);
        QFETCH(int, oldestIndex);
        const TabletDevice::Range range = Ds1921Image::rangeOf(Ds1921Image::modelOf(romG));
        QByteArray image = missionImage(samples, rollover);
        // The oldest slot gets a marker value, so the first decoded temperature must come from it.
        image[Ds1921Image::logAddress + oldestIndex] = char(200);
        Ds1921Registers registers;
        QVERIFY(Ds1921Image::decodeRegisters(image, range, registers));
        Ds1921Log log;
        Ds1921Image::decodeLog(image, registers, range, log);
        QCOMPARE(log.temperatures.values.size(), kept);
        QCOMPARE(log.temperatures.values.first(), range.toValue(200));
        // Kept samples are 600 seconds apart, so the span is kept − 1 intervals.
        QCOMPARE(registers.firstTime.secsTo(registers.lastTime), qint64(kept - 1) * 600);
        QCOMPARE(log.histogram.size(), Ds1921Image::histogramBinCount);
    }
};

QTEST_GUILESS_MAIN(TestDs1921Image)
#include "tst_Ds1921Image.moc"
