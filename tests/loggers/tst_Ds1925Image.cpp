// The DS1925 image decoder on images made by hand, without a line.
#include "loggers/Ds1925Image.h"

#include <QtTest>

namespace {

/// The registers of a stopped mission of `samples` samples, every 10 minutes, in an image that
/// ends with them.
QByteArray registerImage(int samples, bool highResolution)
{
    // The image ends exactly at registersEnd, so it holds the registers but no log byte.
    QByteArray image(Ds1925Image::registersEnd, '\0');
    // A rate of 10 decodes as a 600 s interval, as logsAreDecodedOnlyWhenComplete checks.
    image[Ds1925Image::rateAddress] = 10;
    // Bit 0x04 selects 16-bit samples; 0x01 is set in both cases.
    image[Ds1925Image::missionControlAddress] = char(0x01 | (highResolution ? 0x04 : 0x00));
    // The counter is three bytes, least significant first: 1000 is written as E8 03 00.
    image.replace(Ds1925Image::missionCountAddress, 3,
                  QByteArray(1, char(samples)) + char(samples >> 8) + char(samples >> 16));
    return image;
}

} // namespace

class TestDs1925Image : public QObject
{
    Q_OBJECT

private slots:
    void requiredSizeFollowsTheCounter_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("required");
        // One byte short of the registers, the counter cannot be read, so the whole image is
        // required.
        QTest::newRow("registers not held")
            << registerImage(1000, true).left(Ds1925Image::registersEnd - 1) << Ds1925Image::fullImageSize;
        QTest::newRow("no sample") << registerImage(0, false) << Ds1925Image::logStart;
        // A 16-bit sample takes two bytes, so 1000 samples need 2000 bytes after 0x1000.
        QTest::newRow("1000 samples, 16-bit") << registerImage(1000, true) << 0x1000 + 2000;
        // A counter past the log space is capped at the full image size at either resolution.
        QTest::newRow("largest counter") << registerImage(0xFFFFFF, false) << Ds1925Image::fullImageSize;
        QTest::newRow("largest counter, 16-bit") << registerImage(0xFFFFFF, true) << Ds1925Image::fullImageSize;
    }

    void requiredSizeFollowsTheCounter()
    {
        QFETCH(QByteArray, image);
        QFETCH(int, required);
        QCOMPARE(Ds1925Image::requiredSize(image), required);
    }

    void logsAreDecodedOnlyWhenComplete()
    {
        QByteArray image = registerImage(3, true);
        // Padding to logStart makes the appended bytes the first samples, so two of the three
        // counted samples are present.
        image.append(QByteArray(Ds1925Image::logStart - image.size(), '\0'));
        image.append(QByteArray::fromHex("2900 2a00"));
        const Ds1925Registers registers = Ds1925Image::decodeRegisters(image);
        QCOMPARE(registers.missionCount, 3);
        QCOMPARE(registers.interval, 600);
        TabletDevice::Channel temperature;
        temperature.values = {1.0};
        // With the log short, decodeLog clears the values already there ({1.0}) and decodes none.
        Ds1925Image::decodeLog(image, registers, temperature);
        QVERIFY(temperature.values.isEmpty());

        // The third sample completes the log. Bytes 2B 00 read as 0x2B00, high byte first.
        image.append(QByteArray::fromHex("2b00"));
        Ds1925Image::decodeLog(image, registers, temperature);
        const TabletDevice::Range& range = Ds1925Image::range(true);
        QCOMPARE(temperature.values,
                 (QVector<double>{range.toValue(0x2900), range.toValue(0x2A00), range.toValue(0x2B00)}));
        QCOMPARE(temperature.minimum, range.toValue(0x2900));

        // Registers that are not fully held decode as a zero count with an invalid first sample
        // time.
        const Ds1925Registers none = Ds1925Image::decodeRegisters(image.left(Ds1925Image::registersEnd - 1));
        QCOMPARE(none.missionCount, 0);
        QVERIFY(!none.firstSample.isValid());
    }
};

QTEST_GUILESS_MAIN(TestDs1925Image)
#include "tst_Ds1925Image.moc"
