// The DS1922/DS1923 image decoder on images made by hand, without a line.
#include "loggers/Ds1922Image.h"
#include "loggers/Ds1922Model.h"
#include "tests/support/ZoneScope.h"

#include <QtTest>

namespace {

// Mission control bits: temperature logging, humidity logging, 16-bit temperature, and rollover.
constexpr quint8 logTemperature = 0x01;
constexpr quint8 logHumidity = 0x02;
constexpr quint8 temperatureWide = 0x04;
constexpr quint8 rollover = 0x10;

/// A zeroed 12 KB image of a model with a stopped mission stamped 2024-05-20 10:00, every 10
/// minutes, that took `samples` samples.
QByteArray missionImage(quint8 configuration, quint8 control, int samples)
{
    // Registers not set below stay 00h; put takes offsets within the register pages, not within
    // the whole image.
    QByteArray image(Ds1922Image::size, '\0');
    const auto put = [&](int offset, const QByteArray& bytes) {
        image.replace(Ds1922Image::registerAddress + offset, bytes.size(), bytes);
    };
    // Rate 0Ah, least significant byte first: the 600 s between samples checked at the end of
    // countersOfAnyValueStayInsideTheLog.
    put(Ds1922Image::rateOffset, QByteArray::fromHex("0a00"));
    put(Ds1922Image::missionControlOffset, QByteArray(1, char(control)));
    // BCD stamp, seconds first: 00 s, 00 min, 10 h, day 20, month 05, year 24.
    put(Ds1922Image::missionStampOffset, QByteArray::fromHex("000010200524"));
    // Three-byte counter, least significant byte first, so 0xFFFFFF fills all three bytes.
    put(Ds1922Image::missionCounterOffset, QByteArray(1, char(samples)) + char(samples >> 8) + char(samples >> 16));
    put(Ds1922Image::configurationOffset, QByteArray(1, char(configuration)));
    return image;
}

QByteArray registerPages(const QByteArray& image)
{
    return image.mid(Ds1922Image::registerAddress, Ds1922Image::registerSize);
}

} // namespace

class TestDs1922Image : public QObject
{
    Q_OBJECT

private slots:
    void shortPagesDecodeToNothing()
    {
        const QByteArray pages = registerPages(missionImage(0x20, logTemperature, 5));
        QCOMPARE(Ds1922Image::modelOf(pages), Ds1922Model::find(0x20));
        // The configuration byte lies at configurationOffset, so pages cut just before it name no
        // model; pages one byte short of registerSize decode to no samples and no valid times.
        QCOMPARE(Ds1922Image::modelOf(pages.left(Ds1922Image::configurationOffset)), nullptr);
        const Ds1922Registers registers
            = Ds1922Image::decodeRegisters(pages.left(Ds1922Image::registerSize - 1), Ds1922Model::find(0x20));
        QCOMPARE(registers.missionSamples, 0);
        QVERIFY(!registers.clock.isValid());
        QVERIFY(!registers.firstLogTime.isValid());
    }

    void humidityBitsNeedTheSensor()
    {
        // 0x40 logs no humidity: both humidity bits are dropped, leaving one byte per sample and
        // room for 8192 samples.
        const QByteArray pages = registerPages(missionImage(0x40, logTemperature | logHumidity | 0x08, 5));
        const Ds1922Registers registers = Ds1922Image::decodeRegisters(pages, Ds1922Model::find(0x40));
        QVERIFY(registers.logsTemperature());
        QVERIFY(!registers.logsHumidity());
        QVERIFY(!registers.humidity16Bit());
        QCOMPARE(registers.logCapacity(), 8192);
    }

    // oldest is the log index of the oldest kept sample: with rollover it is the counter modulo
    // the capacity, e.g. 0xFFFFFF mod 2560 = 1535, and 0 for one-shot logs.
    void countersOfAnyValueStayInsideTheLog_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("oldest");
        QTest::newRow("one sample") << 0x80 << int(logTemperature) << 1 << 1 << 0;
        QTest::newRow("largest counter, one-shot") << 0x80 << int(logTemperature) << 0xFFFFFF << 8192 << 0;
        QTest::newRow("largest counter, rollover")
            << 0x80 << int(logTemperature | rollover) << 0xFFFFFF << 8192 << 8191;
        QTest::newRow("largest counter, 16-bit, rollover")
            << 0x80 << int(logTemperature | temperatureWide | rollover) << 0xFFFFFF << 4096 << 4095;
        QTest::newRow("DS1923, 16 + 8, rollover")
            << 0x20 << int(logTemperature | logHumidity | temperatureWide | rollover) << 0xFFFFFF << 2560 << 1535;
    }

    void countersOfAnyValueStayInsideTheLog()
    {
        QFETCH(int, configuration);
        QFETCH(int, control);
        QFETCH(int, samples);
        QFETCH(int, kept);
        QFETCH(int, oldest);
        // UTC for this test, so decoded times do not depend on the machine's zone.
        ZoneScope zone("UTC");
        const Ds1922Model& model = *Ds1922Model::find(quint8(configuration));
        QByteArray image = missionImage(quint8(configuration), quint8(control), samples);
        // The oldest kept sample, most significant byte first when 16-bit; humidity after the
        // temperature block.
        const bool wide = control & temperatureWide;
        // Code 200 marks the oldest kept sample; in 16-bit mode it is the high byte, so the sample
        // reads as 200 << 8.
        image[Ds1922Image::logAddress + oldest * (wide ? 2 : 1)] = char(200);
        const Ds1922Registers registers = Ds1922Image::decodeRegisters(registerPages(image), &model);
        // e.g. 8192 kept samples span 8191 × 600 s from first to last.
        QCOMPARE(registers.firstLogTime.secsTo(registers.lastLogTime), qint64(kept - 1) * 600);

        TabletDevice::Channel temperature;
        TabletDevice::Channel humidity;
        Ds1922Image::decodeLog(image, model, registers, temperature, humidity);
        QCOMPARE(temperature.values.size(), kept);
        // No humidity values unless the control byte logs humidity.
        QCOMPARE(humidity.values.size(), (control & logHumidity) ? kept : 0);
        // Skipped when the model's corrected flag is set, since only the plain conversion of code
        // 200 is expected.
        if (!model.corrected)
            QCOMPARE(temperature.values.first(),
                     Ds1922Image::temperatureRange(model, wide).toValue(wide ? 200 << 8 : 200));
    }
};

QTEST_GUILESS_MAIN(TestDs1922Image)
#include "tst_Ds1922Image.moc"
