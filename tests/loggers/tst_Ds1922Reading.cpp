// Identification, full reads and the decoding of DS1922/DS1923 logs, against the emulator.
#include "Ds1922TestLine.h"
#include "onewire/OneWirePort.h"
#include "sim/SimPort.h"

#include "onewire/TabletDeviceFactory.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// Mission control bits as the emulator stores them; 08h makes humidity 16-bit.
constexpr quint8 logTemperature = 0x01;
constexpr quint8 logHumidity = 0x02;
constexpr quint8 temperatureWide = 0x04;
constexpr quint8 humidityWide = 0x08;
constexpr quint8 rollover = 0x10;

// Temperature at code 0 for each configuration: −1 °C for the T, +14 °C for E and F, −41 °C
// otherwise (L and DS1923).
double offsetOf(quint8 configuration)
{
    switch (configuration) {
    case Ds1922Chip::DS1922T:
        return -1.0;
    case Ds1922Chip::DS1922E:
    case Ds1922Chip::DS1922F:
        return 14.0;
    default:
        return -41.0;
    }
}

// Sample n of each test signal as the code the chip stores, and as the value it stands for.
int temperatureCode(int n, bool wide)
{
    // Codes change with n so each sample differs: 100…1999 in 16 bits, 10…209 in 8 bits.
    return wide ? 100 + (n * 37) % 1900 : 10 + (n * 7) % 200;
}
int humidityCode(int n, bool wide)
{
    // 1000…3499 in 16 bits, 60…199 in 8 bits.
    return wide ? 1000 + (n * 13) % 2500 : 60 + (n * 3) % 140;
}

double temperatureOf(int code, bool wide, double offset)
{
    // 1/16 °C per code in 16 bits, 1/2 °C in 8 bits: 8-bit code 10 on an L is 5 − 41 = −36 °C.
    return wide ? code / 16.0 + offset : code / 2.0 + offset;
}
double humidityVolts(int code, bool wide)
{
    // Sensor voltage as a share of 5.02 V: 4096 steps in 16-bit mode, 256 in 8-bit mode.
    return wide ? code * 5.02 / 4096 : code * 5.02 / 256;
}

// Decoded humidity of a code: (volts − 0.958) / 0.0307, kept within 0…100 %RH.
double humidityOf(int code, bool wide)
{
    // e.g. 8-bit code 60: 60 × 5.02 / 256 = 1.1766 V, minus 0.958 is 0.2186, over 0.0307 gives
    // about 7.12 %RH.
    return std::clamp((humidityVolts(code, wide) - 0.958) / 0.0307, 0.0, 100.0);
}

// Temperature compensation of a humidity reading, written out from the DS1923 formula.
double compensated(double h, double t)
{
    // At exactly 25 °C d is 0 and the formula returns h unchanged.
    const double d = t - 25.0;
    // k switches sign at 15 °C, so readings at 15 °C and below use −5e-5.
    const double k = t > 15.0 ? 1e-05 : -5e-05;
    return (d * 0.0035 + h * 0.0307 - d * d * 4.3e-05) / (k * d + 0.0307 - d * d * 2e-06);
}

bool near(double a, double b)
{
    // Decoded values are compared within 1e-9, not exactly.
    return std::fabs(a - b) < 1e-9;
}

} // namespace

class TestDs1922Reading : public QObject
{
    Q_OBJECT

private slots:
    // The simulated port backend must be registered before any test line opens a port.
    void initTestCase() { OneWirePort::addBackend(SimPort::backend()); }
    void identification_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("model");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("rawMin");
        QTest::addColumn<bool>("humidity");
        // rawMin is the lowest temperature threshold code a new mission proposes; the high
        // proposal is 252 on every row.
        QTest::newRow("L") << 0x40 << "KV-2 (DS1922)"
                           << "KV-2L (DS1922L-F5)" << -40.0 << 85.0 << 2 << false;
        QTest::newRow("T") << 0x60 << "KV-2 (DS1922)"
                           << "KV-2T (DS1922T-F5)" << 0.0 << 125.0 << 2 << false;
        QTest::newRow("E") << 0x80 << "KV-2 (DS1922)"
                           << "KV-2E (DS1922E-F5)" << 15.0 << 140.0 << 2 << false;
        QTest::newRow("F") << 0xC0 << "KV-2 (DS1922)"
                           << "KV-2F (DS1922F-F5)" << 15.0 << 140.0 << 2 << false;
        QTest::newRow("DS1923") << 0x20 << "KV-2 (DS1923)"
                                << "KV-2V (DS1923-F5)" << -20.0 << 85.0 << 42 << true;
    }

    void identification()
    {
        QFETCH(int, configuration);
        QFETCH(QString, family);
        QFETCH(QString, model);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, rawMin);
        QFETCH(bool, humidity);
        Ds1922TestLine t{quint8(configuration)};
        TabletDevice_DS1922* device = t.device();
        QVERIFY(device);
        QVERIFY(device->isDevice());
        QCOMPARE(device->familyName(), family);
        QCOMPARE(device->modelName(), model);
        QCOMPARE(device->temperatureRange().min, min);
        QCOMPARE(device->newTemperatureRange().max, max);
        QCOMPARE(device->newTemperatureThresholds().low, rawMin);
        QCOMPARE(device->newTemperatureThresholds().high, 252);
        QCOMPARE(device->newLogsHumidity(), humidity);
        // Loggers with humidity default to mode 0 and offer three mode names; the others are fixed
        // at mode 1 and list none.
        QCOMPARE(device->newChannelMode(), humidity ? 0 : 1);
        QCOMPARE(device->channelModeNames().size(), humidity ? 3 : 0);
        QCOMPARE(device->humidityResolutionNames().size(), humidity ? 2 : 0);
        QCOMPARE(device->supportsPasswords(), true);
        // The emulator's violations list stays empty through the whole identification.
        QVERIFY(t.chip->violations().isEmpty());
    }

    void factoryRegistersTheFamily()
    {
        // Family code 41h is served by this device class.
        QVERIFY(TabletDeviceFactory::families().contains(0x41));
        // A stored image of an unknown configuration (the single-mission DS1922S, A0h) makes no device.
        QByteArray image(TabletDevice_DS1922::imageSize, char(0xFF));
        // Configuration byte A0h at 226h is not a known model, so no device is made.
        image[0x226] = char(0xA0);
        const RomCode rom = Rom::fromBytes(SimRom::make(0x41, 1));
        QVERIFY(!TabletDeviceFactory::create(rom, image));
        // An image one byte shorter than imageSize is refused too.
        QVERIFY(!TabletDeviceFactory::create(rom, image.left(TabletDevice_DS1922::imageSize - 1)));
        image[0x226] = char(0x40);
        std::unique_ptr<TabletDevice> stored(TabletDeviceFactory::create(rom, image));
        QVERIFY(stored);
        QCOMPARE(stored->modelName(), QStringLiteral("KV-2L (DS1922L-F5)"));
        // readIdentity fails on a device built from a stored image.
        QVERIFY(!stored->readIdentity());
    }

    void fullReadReproducesTheMemory_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::newRow("L") << 0x40;
        QTest::newRow("T") << 0x60;
        QTest::newRow("E") << 0x80;
        QTest::newRow("F") << 0xC0;
        QTest::newRow("DS1923") << 0x20;
    }

    void fullReadReproducesTheMemory()
    {
        QFETCH(int, configuration);
        Ds1922TestLine t{quint8(configuration)};
        // Comment at 80h and 16 eight-byte pages from 100h, each filled with its own index, so a
        // page read from the wrong place shows in the image comparison.
        t.chip->poke(0x80, QByteArray("Store 3", 8));
        for (int page = 0; page < 16; ++page)
            t.chip->poke(0x100 + page * 8, QByteArray(8, char(page)));
        // The DS1923 logs both channels with 16-bit temperature, the others temperature only, once
        // a minute.
        t.startMission(configuration == 0x20 ? (logTemperature | logHumidity | temperatureWide) : logTemperature, 60);
        // Three hours at 60 s: samples at 0, 60, …, 10800 s, 181 in all.
        t.advance(3 * 3600);
        TabletDevice_DS1922* device = t.device();
        QVERIFY(Ds1922TestLine::readAll(*device));
        QVERIFY(device->isMemoryComplete());
        QCOMPARE(device->memoryImage(), t.chip->readableMemory());
        QCOMPARE(device->missionSampleCount(), 181);

        // The stored image decodes to the same answers.
        std::unique_ptr<TabletDevice> stored(TabletDeviceFactory::create(device->rom, device->memoryImage()));
        QVERIFY(stored);
        QCOMPARE(stored->modelName(), device->modelName());
        QCOMPARE(stored->channel(0)->values, device->channel(0)->values);
        QCOMPARE(stored->firstSampleTime(), device->firstSampleTime());
        QVERIFY(t.chip->violations().isEmpty());
    }

    void decodesKnownSamples_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("kept");

        // capacity per layout, as the rows state: 8192 for one 8-bit channel, 4096 for one 16-bit
        // channel or 8 + 8, 2560 when 16 and 8 bits mix, 2048 for 16 + 16.
        QTest::newRow("L, 8-bit") << 0x40 << int(logTemperature) << 10 << 8192 << 10;
        QTest::newRow("T, 16-bit") << 0x60 << int(logTemperature | temperatureWide) << 100 << 4096 << 100;
        // Rollover keeps counting to 8492 but only the newest 8192 samples remain.
        QTest::newRow("E, 8-bit, rollover with overflow")
            << 0x80 << int(logTemperature | rollover) << 8192 + 300 << 8192 << 8192;
        // Without rollover the counter stops at the capacity: 4096 of 5000.
        QTest::newRow("F, 16-bit, one-shot log filled")
            << 0xC0 << int(logTemperature | temperatureWide) << 5000 << 4096 << 4096;
        QTest::newRow("DS1923, 8 + 8") << 0x20 << int(logTemperature | logHumidity) << 50 << 4096 << 50;
        QTest::newRow("DS1923, 16 + 16, rollover")
            << 0x20 << int(logTemperature | logHumidity | temperatureWide | humidityWide | rollover) << 2048 + 1 << 2048
            << 2048;
        QTest::newRow("DS1923, 16 + 8, rollover with overflow")
            << 0x20 << int(logTemperature | logHumidity | temperatureWide | rollover) << 2560 + 77 << 2560 << 2560;
        QTest::newRow("DS1923, 8 + 16") << 0x20 << int(logTemperature | logHumidity | humidityWide) << 300 << 2560
                                        << 300;
        QTest::newRow("DS1923, humidity only, 16-bit, rollover")
            << 0x20 << int(logHumidity | humidityWide | rollover) << 4096 + 5 << 4096 << 4096;
    }

    void decodesKnownSamples()
    {
        QFETCH(int, configuration);
        QFETCH(int, control);
        QFETCH(int, samples);
        QFETCH(int, capacity);
        QFETCH(int, kept);
        const bool wideT = control & temperatureWide;
        const bool wideH = control & humidityWide;
        const double offset = offsetOf(quint8(configuration));

        Ds1922TestLine t{quint8(configuration)};
        const qint64 startMs = t.line.bus().clock().nowMs();
        // Whole seconds since the start: the sensors give sample n its value at second n.
        const auto index = [startMs](qint64 ms) { return int((ms - startMs) / 1000); };
        t.chip->setTemperatureSensor(
            [=](qint64 ms) { return temperatureOf(temperatureCode(index(ms), wideT), wideT, offset); });
        t.chip->setHumiditySensor(
            [=](qint64 ms) { return (humidityVolts(humidityCode(index(ms), wideH), wideH) - 0.958) / 0.0307; });
        t.startMission(quint8(control), 1);
        // One sample at the start and one each second after it, samples in all.
        t.advance(samples - 1);

        TabletDevice_DS1922* device = t.device();
        QVERIFY(Ds1922TestLine::readAll(*device));
        // Rollover counts every sample taken, one-shot stops at capacity: the F row gives
        // min(5000, 4096) = 4096.
        const int counted = (control & rollover) ? samples : std::min(samples, capacity);
        QCOMPARE(device->missionSampleCount(), counted);
        QCOMPARE(device->logCapacity(), capacity);
        // Overflow only when the counter exceeds capacity, which only rollover allows.
        QCOMPARE(device->isLogOverflowed(), counted > capacity);
        QCOMPARE(device->logsTemperature(), bool(control & logTemperature));
        QCOMPARE(device->logsHumidity(), bool(control & logHumidity));

        // The kept samples are the newest ones, oldest first.
        const int first = counted - kept;
        const QDateTime start = SimTestLine::defaultStart().toLocalTime();
        QCOMPARE(device->firstSampleTime(), QDateTime(start.date(), start.time()).addSecs(first));
        QCOMPARE(device->lastSampleTime(), device->firstSampleTime().addSecs(kept - 1));
        QCOMPARE(device->logInterval(), 1);

        QVector<double> temperatures;
        QVector<double> humidities;
        for (int n = first; n < counted; ++n) {
            temperatures << temperatureOf(temperatureCode(n, wideT), wideT, offset);
            humidities << humidityOf(humidityCode(n, wideH), wideH);
        }
        // Compensation uses the temperature of the same sample and applies only when both channels
        // are logged.
        const bool both = (control & logTemperature) && (control & logHumidity);
        if (both)
            for (int i = 0; i < humidities.size(); ++i)
                humidities[i] = compensated(humidities[i], temperatures[i]);

        QCOMPARE(device->channelCount(), both ? 2 : 1);
        int next = 0;
        // Expected channels in order, temperature then humidity; next counts only the logged ones,
        // so humidity alone lands at channel 0.
        for (const QVector<double>* expected : {&temperatures, &humidities}) {
            const bool logged = expected == &temperatures ? (control & logTemperature) : (control & logHumidity);
            if (!logged)
                continue;
            const TabletDevice::Channel* channel = device->channel(next++);
            QVERIFY(channel);
            // Kind 1 is temperature, 2 humidity.
            QCOMPARE(int(channel->kind), expected == &temperatures ? 1 : 2);
            QCOMPARE(channel->values.size(), expected->size());
            for (int i = 0; i < expected->size(); ++i)
                QVERIFY2(near(channel->values[i], expected->at(i)),
                         qPrintable(QStringLiteral("sample %1: %2 instead of %3")
                                        .arg(i)
                                        .arg(channel->values[i])
                                        .arg(expected->at(i))));
            // The channel's minimum must equal the smallest expected value.
            QCOMPARE(channel->minimum, *std::min_element(expected->begin(), expected->end()));
        }
        // No channel past the logged ones.
        QVERIFY(!device->channel(next));
    }

    void registersAndStates()
    {
        Ds1922TestLine t(Ds1922Chip::DS1923);
        t.chip->setTemperatureSensor([](qint64) { return 30.0; });
        t.chip->setHumiditySensor([](qint64) { return 100.0; });
        // Start on a temperature alarm (SUTA) after a two-minute delay, minutes sampling.
        t.chip->poke(0x216, QByteArray::fromHex("020000"));
        t.chip->poke(0x206, QByteArray::fromHex("0100"));
        t.chip->poke(0x208, QByteArray::fromHex("5A8CD0E0")); // 4 °C / 29 °C, humidity codes 208 / 224
        // Enable bytes 03h for both channels.
        t.chip->poke(0x210, QByteArray::fromHex("0303"));
        // Bit 0 of 212h set: clock running.
        t.chip->poke(0x212, QByteArray::fromHex("01"));
        t.chip->poke(0x213, QByteArray::fromHex("EF")); // SUTA, both channels in 16 bits
        QVERIFY(t.chip->startMissionAt(t.line.bus().clock().nowMs()));
        TabletDevice_DS1922* device = t.device();

        QVERIFY(device->readRegisters());
        QVERIFY(device->isMissionRunning());
        QCOMPARE(device->missionStateText(), QStringLiteral("Ожидание задержки"));
        QCOMPARE(device->startDelay(), 120);
        QCOMPARE(device->sampleInterval(), 60);
        QVERIFY(!device->isMemoryComplete()); // the register read leaves the image alone
        const QDateTime clock = device->deviceTime();
        // Start time = clock + 120 s delay + one 60 s period = clock + 180 s.
        QCOMPARE(device->missionStartTime(), clock.addSecs(180));

        // The delay is over and 30 °C sets off the start; the first sample follows a period later.
        t.advance(120);
        QVERIFY(device->readRegisters());
        QCOMPARE(device->missionStateText(), QStringLiteral("Ожидание достижения порога"));
        // Once set off, the start no longer depends on the temperature: dropping to 0 °C keeps the
        // mission running with the same start time.
        t.chip->setTemperatureSensor([](qint64) { return 0.0; });
        t.advance(60);
        QVERIFY(device->readRegisters());
        QCOMPARE(device->missionStateText(), QStringLiteral("Идёт выпонение миссии"));
        QCOMPARE(device->missionStartTime(), clock.addSecs(180));
        t.chip->setTemperatureSensor([](qint64) { return 25.0; });

        // A DS1922L with thresholds 00h/FFh and SUTA (E1h) stays waiting for its threshold, so no
        // start time is known.
        Ds1922TestLine waiting(Ds1922Chip::DS1922L);
        waiting.chip->poke(0x206, QByteArray::fromHex("0100"));
        waiting.chip->poke(0x208, QByteArray::fromHex("00FF"));
        waiting.chip->poke(0x212, QByteArray::fromHex("01"));
        waiting.chip->poke(0x213, QByteArray::fromHex("E1"));
        QVERIFY(waiting.chip->startMissionAt(waiting.line.bus().clock().nowMs()));
        QVERIFY(waiting.device()->readRegisters());
        QCOMPARE(waiting.device()->missionStateText(), QStringLiteral("Ожидание достижения порога"));
        QVERIFY(!waiting.device()->missionStartTime().isValid());

        t.advance(600);
        QVERIFY(Ds1922TestLine::readAll(*device));
        // The earlier 30 °C is above 29 °C and the 0 °C below 4 °C, setting both temperature
        // alarms.
        QVERIFY(device->temperatureHighAlarm());
        QVERIFY(device->temperatureLowAlarm());
        QVERIFY(device->humidityLowAlarm());
        QVERIFY(!device->humidityHighAlarm());
        QCOMPARE(device->currentTemperature(), 25.0);
        QCOMPARE(device->currentHumidity(), 100.0); // the 16-bit reading of 100 %RH is clamped
        QCOMPARE(device->temperatureThresholds().high, 0x8C);
        QCOMPARE(device->humidityThresholds().low, 0xD0);
        // 1/16 °C per 16-bit temperature code.
        QCOMPARE(device->temperatureRange().step, 0.0625);
        QCOMPARE(device->humidityRange().step, 0.04);
        // Raw thresholds convert at 1/2 °C per code from −41 °C: 5Ah = 90 → 4 °C, 8Ch = 140 → 29
        // °C.
        QCOMPARE(device->channel(0)->lowThreshold, 4.0);
        QCOMPARE(device->channel(0)->highThreshold, 29.0);
        QVERIFY(device->channel(0)->hasThresholds);
        QVERIFY(device->isLogValid());
        QVERIFY(!device->isClockStopped());
        QVERIFY(!device->isPasswordEnabled());
        QCOMPARE(device->comment(), QString());

        // Status C0h lacks bit 1, so the mission reads as stopped.
        t.chip->poke(0x215, QByteArray::fromHex("C0"));
        QVERIFY(device->readRegisters());
        QCOMPARE(device->missionStateText(), QStringLiteral("Миссия остановлена"));
        // End time = start + (samples − 1) × 60 s.
        QCOMPARE(device->missionEndTime(),
                 device->missionStartTime().addSecs(qint64(device->missionSampleCount() - 1) * 60));
    }

    void builtInLineLoggersReadInFull()
    {
        // KVMORVANE_PORT=sim makes the session poll the simulated line; it is unset at the end so
        // later tests are unaffected.
        qputenv("KVMORVANE_PORT", "sim");
        OneWireSession session;
        session.poll();
        QStringList models;
        for (int i = 0; i < session.deviceCount(); ++i) {
            auto* device = dynamic_cast<TabletDevice_DS1922*>(session.device(i));
            // Devices of other families on the line are skipped.
            if (!device)
                continue;
            QVERIFY(Ds1922TestLine::readAll(*device));
            QVERIFY(device->isMissionRunning());
            QVERIFY(!device->comment().isEmpty());
            QVERIFY(device->missionSampleCount() > 100);
            for (int c = 0; c < device->channelCount(); ++c)
                QCOMPARE(device->channel(c)->values.size(),
                         std::min(device->missionSampleCount(), device->logCapacity()));
            models << device->modelName();
        }
        models.sort();
        // Exactly one L and one DS1923 on the built-in line.
        QCOMPARE(models, QStringList({QStringLiteral("KV-2L (DS1922L-F5)"), QStringLiteral("KV-2V (DS1923-F5)")}));
        qunsetenv("KVMORVANE_PORT");
    }
};

QTEST_GUILESS_MAIN(TestDs1922Reading)
#include "tst_Ds1922Reading.moc"
