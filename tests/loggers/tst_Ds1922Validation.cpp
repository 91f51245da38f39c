// The settings of the next DS1922/DS1923 mission: the validating setters with their messages
// and stored values, the name lists, the Ranges and the log capacities.
#include "loggers/TabletDevice_DS1922.h"
#include "onewire/TabletDeviceFactory.h"
#include "sim/SimRom.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A device decoded from an erased image of the given configuration: no line needed.
std::unique_ptr<TabletDevice> device(quint8 configuration)
{
    // The image is the DS1922 image size filled with 0xFF bytes, so every register except the one
    // written next reads as erased.
    QByteArray image(TabletDevice_DS1922::imageSize, char(0xFF));
    // Offset 0x226 gets the configuration byte. The rows use 0x40 for a DS1922 and 0x20 for a
    // DS1923, and this byte decides which channels and raw bands the decoded device has.
    image[0x226] = char(configuration);
    // The factory picks the device class from the simulated ROM and decodes the image into it. The
    // returned pointer owns the result. Only setters checks it for null; the other tests
    // dereference it directly.
    return std::unique_ptr<TabletDevice>(TabletDeviceFactory::create(Rom::fromBytes(SimRom::make(0x41, 0x123)), image));
}

using Setter = std::function<QString(TabletDevice&, int, int)>;
using Stored = std::function<QPair<int, int>(const TabletDevice&)>;

} // namespace

// Registering both function types lets them be columns of the QTest data tables below.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Stored)

class TestDs1922Validation : public QObject
{
    Q_OBJECT

private slots:
    void setters_data()
    {
        // Each row gives the configuration, a setter wrapper, a reader, the two values passed, the
        // expected message (empty when accepted) and the pair read back afterwards.
        QTest::addColumn<int>("configuration");
        QTest::addColumn<Setter>("set");
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("storedA");
        QTest::addColumn<int>("storedB");

        const Setter temperature = [](TabletDevice& d, int a, int b) { return d.setNewTemperatureThresholds({a, b}); };
        const Stored temperatureStored = [](const TabletDevice& d) {
            return qMakePair(d.newTemperatureThresholds().low, d.newTemperatureThresholds().high);
        };
        const Setter humidity = [](TabletDevice& d, int a, int b) { return d.setNewHumidityThresholds({a, b}); };
        const Stored humidityStored = [](const TabletDevice& d) {
            return qMakePair(d.newHumidityThresholds().low, d.newHumidityThresholds().high);
        };
        const QString tLow = QStringLiteral("Нижний температурный порог за пределами измерения");
        const QString tHigh = QStringLiteral("Верхний температурный порог за пределами измерения");
        const QString tOrder = QStringLiteral("Нижний температурный порог должен быть меньше верхнего порога");
        // A rejected limit beyond the codes is still stored, clamped to the nearest end. A low of
        // 1 becomes 2 while the high of 100 is kept, and a high of 253 becomes 252.
        QTest::newRow("temperature low below")
            << 0x40 << temperature << temperatureStored << 1 << 100 << tLow << 2 << 100;
        QTest::newRow("temperature high above")
            << 0x40 << temperature << temperatureStored << 10 << 253 << tHigh << 10 << 252;
        // An equal pair changes nothing, so the defaults 2 and 252 read back. A reversed pair
        // returns the same order message yet is stored swapped: asking 120, 100 reads back 100,
        // 120.
        QTest::newRow("temperature equal")
            << 0x40 << temperature << temperatureStored << 100 << 100 << tOrder << 2 << 252;
        QTest::newRow("temperature reversed")
            << 0x40 << temperature << temperatureStored << 120 << 100 << tOrder << 100 << 120;
        // The whole raw band 2..252 is accepted with an empty message.
        QTest::newRow("temperature full range")
            << 0x40 << temperature << temperatureStored << 2 << 252 << QString() << 2 << 252;
        // On a DS1923 the band starts at 42, so a low of 41 is clamped up to it.
        QTest::newRow("DS1923 temperature low limit 42")
            << 0x20 << temperature << temperatureStored << 41 << 100 << tLow << 42 << 100;

        // DS1923 humidity codes run from 50 to 205, so 49 and 206 are clamped to those ends while
        // the other limit is kept.
        QTest::newRow("humidity low below")
            << 0x20 << humidity << humidityStored << 49 << 100
            << QStringLiteral("Нижний порог влажности за пределами измерения") << 50 << 100;
        QTest::newRow("humidity high above")
            << 0x20 << humidity << humidityStored << 60 << 206
            << QStringLiteral("Верхний порог влажности за пределами измерения") << 60 << 205;
        // As with temperature, an equal pair leaves the full band 50..205 in place.
        QTest::newRow("humidity equal") << 0x20 << humidity << humidityStored << 150 << 150
                                        << QStringLiteral("Нижний порог влажности должен быть меньше верхнего порога")
                                        << 50 << 205;

        // Intervals: b = 1 selects seconds sampling.
        const Setter interval = [](TabletDevice& d, int s, int seconds) {
            // The unit is set first because the interval is checked against the range of the
            // current unit.
            d.setNewSecondsSampling(seconds);
            return d.setNewSampleInterval(s);
        };
        // The second value read back is the largest interval of the current unit, in seconds.
        const Stored intervalStored
            = [](const TabletDevice& d) { return qMakePair(d.newSampleInterval(), d.maxSampleInterval()); };
        const QString secondsRange = QStringLiteral("Интервал измерений должен быть в промежуте [1..16383] секунд");
        const QString minutesRange = QStringLiteral("Интервал измерений должен быть в промежуте [1..16383] минут");
        // In seconds mode, 0 and 16384 are clamped to 1 and 16383 and still return the range
        // message.
        QTest::newRow("seconds: 0") << 0x40 << interval << intervalStored << 0 << 1 << secondsRange << 1 << 16383;
        QTest::newRow("seconds: 16384") << 0x40 << interval << intervalStored << 16384 << 1 << secondsRange << 16383
                                        << 16383;
        QTest::newRow("seconds: 10") << 0x40 << interval << intervalStored << 10 << 1 << QString() << 10 << 16383;
        // In minutes mode the interval is still given in seconds. 59 is pulled up to 60, and
        // 982981 down to 982980, which is 16383 × 60.
        QTest::newRow("minutes: 59 s") << 0x40 << interval << intervalStored << 59 << 0 << minutesRange << 60 << 982980;
        QTest::newRow("minutes: 982981 s")
            << 0x40 << interval << intervalStored << 982981 << 0 << minutesRange << 982980 << 982980;
        // A value that is not a whole number of minutes gets its own message, and 60 reads back.
        QTest::newRow("minutes: 90 s") << 0x40 << interval << intervalStored << 90 << 0
                                       << QStringLiteral("Интервал измерений не должен содержать секунды") << 60
                                       << 982980;
        QTest::newRow("minutes: 120 s") << 0x40 << interval << intervalStored << 120 << 0 << QString() << 120 << 982980;

        // Start delays: one minute more than asked.
        const Setter delay = [](TabletDevice& d, int s, int) { return d.setNewStartDelay(s); };
        // The second value is the largest allowed delay in seconds: 1006632840 = 16777214 × 60.
        const Stored delayStored
            = [](const TabletDevice& d) { return qMakePair(d.newStartDelay(), d.maxStartDelay()); };
        const QString delayRange
            = QStringLiteral("Задержка запуска миссии должна быть в промежутке [0..16777214] минут");
        // A delay of 0 s reads back as 60 and 90 s as 120. A negative delay is refused and 60
        // still reads back.
        QTest::newRow("delay 0 s") << 0x40 << delay << delayStored << 0 << 0 << QString() << 60 << 1006632840;
        QTest::newRow("delay 90 s") << 0x40 << delay << delayStored << 90 << 0 << QString() << 120 << 1006632840;
        QTest::newRow("delay negative") << 0x40 << delay << delayStored << -1 << 0 << delayRange << 60 << 1006632840;
        // The limit 1006632840 reads back as 1006632900, that is 16777215 minutes. Anything beyond
        // is refused yet stored as that same largest value, and 2000000000 still fits in an int.
        QTest::newRow("delay at the limit")
            << 0x40 << delay << delayStored << 1006632840 << 0 << QString() << 1006632900 << 1006632840;
        QTest::newRow("delay past the limit")
            << 0x40 << delay << delayStored << 1006632841 << 0 << delayRange << 1006632900 << 1006632840;
        QTest::newRow("delay far past the limit")
            << 0x40 << delay << delayStored << 2000000000 << 0 << delayRange << 1006632900 << 1006632840;
    }

    void setters()
    {
        QFETCH(int, configuration);
        QFETCH(Setter, set);
        QFETCH(Stored, stored);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QString, message);
        QFETCH(int, storedA);
        QFETCH(int, storedB);
        auto d = device(quint8(configuration));
        QVERIFY(d);
        // The stored pair is checked even when the setter refused, because refused values may
        // still be clamped and kept.
        QCOMPARE(set(*d, a, b), message);
        QCOMPARE(stored(*d), qMakePair(storedA, storedB));
    }

    void samplingUnitSwitchKeepsTheIntervalInRange()
    {
        auto d = device(0x40);
        d->setNewSecondsSampling(1);
        QCOMPARE(d->setNewSampleInterval(10), QString());
        // Switching to minutes pulls the 10 s interval up to 60, the smallest minutes value.
        d->setNewSecondsSampling(0);
        QCOMPARE(d->newSampleInterval(), 60);
        QCOMPARE(d->setNewSampleInterval(982980), QString());
        // Switching back to seconds clamps 982980 down to 16383, the largest seconds value.
        d->setNewSecondsSampling(1);
        QCOMPARE(d->newSampleInterval(), 16383);
        QVERIFY(d->newSecondsSampling());
    }

    void capacities_data()
    {
        // Mode 0 logs both channels, 1 temperature only and 2 humidity only. The resolution
        // columns are 0 for 8 bits and 1 for 16 bits.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("temperatureHigh");
        QTest::addColumn<int>("humidityHigh");
        QTest::addColumn<int>("capacity");
        // With both channels, 8 + 8 bits give 4096 samples, one 16-bit channel gives 2560 and two
        // give 2048. A single channel gives 8192 at 8 bits and 4096 at 16, and the unused
        // channel's resolution has no effect.
        QTest::newRow("both 8 + 8") << 0 << 0 << 0 << 4096;
        QTest::newRow("both 16 + 8") << 0 << 1 << 0 << 2560;
        QTest::newRow("both 8 + 16") << 0 << 0 << 1 << 2560;
        QTest::newRow("both 16 + 16") << 0 << 1 << 1 << 2048;
        QTest::newRow("temperature 8") << 1 << 0 << 1 << 8192;
        QTest::newRow("temperature 16") << 1 << 1 << 0 << 4096;
        QTest::newRow("humidity 8") << 2 << 1 << 0 << 8192;
        QTest::newRow("humidity 16") << 2 << 0 << 1 << 4096;
    }

    void capacities()
    {
        QFETCH(int, mode);
        QFETCH(int, temperatureHigh);
        QFETCH(int, humidityHigh);
        QFETCH(int, capacity);
        // The DS1923 configuration is used because a DS1922 turns mode 0 into 1 (see
        // channelModes).
        auto d = device(0x20);
        d->setNewChannelMode(mode);
        d->setNewTemperatureHighResolution(temperatureHigh);
        d->setNewHumidityHighResolution(humidityHigh);
        QCOMPARE(d->newChannelMode(), mode);
        QCOMPARE(d->newLogCapacity(), capacity);
        // Modes 0 and 1 log temperature; modes 0 and 2 log humidity.
        QCOMPARE(d->newLogsTemperature(), mode <= 1);
        QCOMPARE(d->newLogsHumidity(), mode != 1);
        d->setNewSampleInterval(120);
        d->setClockSetTime(QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::LocalTime));
        // The start reads back as the clock set time, and the end lies capacity intervals later,
        // for example 4096 × 120 s for 8 + 8 bits.
        QCOMPARE(d->newMissionStartTime(), QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::LocalTime));
        QCOMPARE(d->newMissionEndTime(), d->newMissionStartTime().addSecs(qint64(capacity) * 120));
    }

    void channelModes()
    {
        auto ds1923 = device(0x20);
        // Neither 3 nor -1 is a DS1923 mode, and after both calls the mode reads 0.
        ds1923->setNewChannelMode(3);
        ds1923->setNewChannelMode(-1);
        QCOMPARE(ds1923->newChannelMode(), 0);
        auto ds1922 = device(0x40);
        // A DS1922 has no humidity channel, so mode 0 becomes 1 (temperature only).
        ds1922->setNewChannelMode(0);
        QCOMPARE(ds1922->newChannelMode(), 1);
        QVERIFY(!ds1922->newLogsHumidity());
    }

    // A limit is stored as the nearest value the logger holds on the inside of the band (a low
    // limit up, a high one down); one it holds exactly stays as it is.
    void limitsRoundTowardTheInside_data()
    {
        QTest::addColumn<bool>("humidity");
        QTest::addColumn<bool>("highResolution");
        QTest::addColumn<double>("asked");
        QTest::addColumn<bool>("low");
        QTest::addColumn<double>("stored");
        // Threshold codes keep 0.5 °C steps even at 16-bit resolution. So 23.4 °C rounds up to
        // 23.5 as a low limit and down to 23.0 as a high one.
        QTest::newRow("16-bit 23.4 °C low") << false << true << 23.4 << true << 23.5;
        QTest::newRow("16-bit 23.4 °C high") << false << true << 23.4 << false << 23.0;
        QTest::newRow("16-bit 23.5 °C low, held") << false << true << 23.5 << true << 23.5;
        QTest::newRow("16-bit 23.5 °C high, held") << false << true << 23.5 << false << 23.5;
        QTest::newRow("8-bit 23.4 °C high") << false << false << 23.4 << false << 23.0;
        // Humidity codes are 0.6387 % apart.
        QTest::newRow("16-bit 35 % low") << true << true << 35.0 << true << 35.224;
        // 55 % lies between the codes for 54.39 % and 55.025 %. A high limit takes the lower one
        // and a low limit the upper.
        QTest::newRow("16-bit 55 % high") << true << true << 55.0 << false << 54.39;
        QTest::newRow("16-bit 55 % low") << true << true << 55.0 << true << 55.025;
        // At 8 bits the 35 % low limit gives the same 35.224 % as at 16 bits.
        QTest::newRow("8-bit 35 % low") << true << false << 35.0 << true << 35.224;
    }

    void limitsRoundTowardTheInside()
    {
        QFETCH(bool, humidity);
        QFETCH(bool, highResolution);
        QFETCH(double, asked);
        QFETCH(bool, low);
        QFETCH(double, stored);
        auto d = device(0x20);
        d->setNewTemperatureHighResolution(highResolution ? 1 : 0);
        d->setNewHumidityHighResolution(highResolution ? 1 : 0);
        const TabletDevice::Range& range = humidity ? d->newHumidityRange() : d->newTemperatureRange();
        // thresholdCode takes the value in °C or % and whether it is a low limit, and
        // thresholdValue maps the code back. The 0.005 tolerance absorbs floating-point error.
        const int code = range.thresholdCode(asked, low);
        QVERIFY2(qAbs(range.thresholdValue(code) - stored) < 0.005,
                 qPrintable(QString::number(range.thresholdValue(code))));
        // The next code inward would hold a value past the one asked.
        const double next = range.thresholdValue(low ? code - 1 : code + 1);
        // This proves the chosen code is the nearest held value, not just any value inside the
        // band.
        QVERIFY(low ? next < asked : next > asked);
    }

    void limitsOutsideTheCodesStayOutside()
    {
        auto d = device(0x40);
        d->setNewTemperatureHighResolution(1);
        const TabletDevice::Range& range = d->newTemperatureRange();
        // The codes for -60 °C and 200 °C stay beyond rawMin and rawMax instead of being clamped.
        QVERIFY(range.thresholdCode(-60.0, true) < range.rawMin);
        QVERIFY(range.thresholdCode(200.0, false) > range.rawMax);
        // Passing such a low code with 200 as the high makes the setter return a message.
        QVERIFY(!d->setNewTemperatureThresholds({range.thresholdCode(-60.0, true), 200}).isEmpty());
    }

    void namesAndRanges()
    {
        auto d = device(0x20);
        // List indexes match the setter values: 0 is minutes sampling and normal resolution, and
        // the channel modes follow the 0, 1, 2 of capacities_data.
        QCOMPARE(d->samplingModeNames(),
                 QStringList({QStringLiteral("Минутная дискретизация измерений"),
                              QStringLiteral("Секундная дискретизация измерений")}));
        QCOMPARE(d->temperatureResolutionNames(),
                 QStringList(
                     {QStringLiteral("Обычная точность [0.5°C]"), QStringLiteral("Повышенная точность [0.0625°C]")}));
        QCOMPARE(
            d->humidityResolutionNames(),
            QStringList({QStringLiteral("Обычная точность [0.64 %]"), QStringLiteral("Повышенная точность [0.04 %]")}));
        QCOMPARE(d->channelModeNames(),
                 QStringList({QStringLiteral("Температура и влажность"), QStringLiteral("Только температура"),
                              QStringLiteral("Только влажность")}));

        // DS1923 (offset -41): 8-bit codes of 0.5 °C, 16-bit of 1/512 °C, thresholds shifted by 8.
        QCOMPARE(d->newTemperatureRange().toRaw(25.0), 132);
        QCOMPARE(d->newTemperatureRange().toRaw(-41.25), -1); // halves round away from zero
        d->setNewTemperatureHighResolution(1);
        // At 8 bits, (25 + 41) / 0.5 = 132. At 16 bits, (25 + 41) × 512 = 33792, which is 132
        // shifted left by the threshold shift of 8.
        QCOMPARE(d->newTemperatureRange().toRaw(25.0), 33792);
        QCOMPARE(d->newTemperatureRange().thresholdShift, 8);
        // toValue takes the 16-bit code, so 132 << 8 maps back to exactly 25.0.
        QCOMPARE(d->newTemperatureRange().toValue(132 << 8), 25.0);
        QCOMPARE(d->newHumidityRange().toRaw(50.0), 127);
        // The humidity Range has clamp set already at 8 bits.
        QVERIFY(d->newHumidityRange().clamp);
        d->setNewHumidityHighResolution(1);
        // A step of 0.04 matches the 0.04 % shown in the resolution name.
        QCOMPARE(d->newHumidityRange().step, 0.04);
        QCOMPARE(d->newHumidityRange().toRaw(50.0), 32546);

        // The T and E/F offsets.
        QCOMPARE(device(0x60)->newTemperatureRange().toValue(2), 0.0);
        QCOMPARE(device(0x80)->newTemperatureRange().toValue(2), 15.0);
        QCOMPARE(device(0xC0)->newTemperatureRange().toRaw(140.0), 252);
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestDs1922Validation)
#include "tst_Ds1922Validation.moc"
