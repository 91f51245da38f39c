/*
 * Drives the DS1921 model against the DS1921 emulator on a simulated line with a virtual clock.
 * Each test builds a Logger, which adds one emulator to a fresh line and takes the model the
 * session found for it. The test then works the chip directly (missions, queued temperatures, CRC
 * errors, lifting it off the line) and checks what the model reads, decodes and writes. Every read
 * clears old data, calls readNext until the end is reported, then decodes. Setters are also
 * checked on a model with no line, a saved image through the factory, and the loggers of the
 * built-in sim port.
 */
#include "loggers/TabletDevice_DS1921.h"
#include "onewire/OneWirePort.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDeviceFactory.h"
#include "sim/SimPort.h"
#include "sim/chips/Ds1921Chip.h"
#include "tests/support/SimTestLine.h"

#include <QTextCodec>
#include <QtTest>

#include <memory>

// The DS1921 model against the DS1921 emulator on a simulated line with a virtual clock.

namespace {

using Variant = Ds1921Chip::Variant;

// The virtual line clock starts here; a QDateTime built without a time spec is local time.
const QDateTime lineStart(QDate(2024, 5, 20), QTime(9, 0));
// Minute precision for the alarm-period table the model builds.
const QString minuteFormat = QStringLiteral("yyyy-MM-dd HH:mm");

/// One logger on a line of its own, found by the session and made by the factory.
struct Logger
{
    // The ROM comes from the variant and serial 0x51F3, and addChip's index is kept for lifting
    // the chip later. The cast gives null if the session's first device is not the DS1921 model,
    // which only the first test checks.
    explicit Logger(Variant variant = Variant::G)
        : line(lineStart)
    {
        auto owned = std::make_unique<Ds1921Chip>(line.bus().clock(), Ds1921Chip::romFor(variant, 0x51F3));
        chip = owned.get();
        index = line.bus().addChip(std::move(owned));
        device = dynamic_cast<TabletDevice_DS1921*>(line.session().device(0));
    }

    /// Reads the whole memory and decodes it; the percents reported along the way go to `percents`.
    bool readAll(QVector<int>* percents = nullptr)
    {
        // Clearing first keeps data from an earlier read out of this one.
        device->clearData();
        bool finished = false;
        while (!finished) {
            int percent = -1;
            // A failed step returns at once, so decode() is not run on a partial image.
            if (!device->readNext(&finished, &percent))
                return false;
            if (percents)
                percents->append(percent);
        }
        device->decode();
        return true;
    }

    // Minutes become milliseconds on the virtual clock: 30 minutes is 1,800,000 ms.
    void advanceMinutes(qint64 minutes) { line.bus().clock().advanceMs(minutes * 60 * 1000); }

    // Reads the emulator's memory directly, without going over the line.
    quint8 chipByte(int address) { return quint8(chip->memory().at(address)); }

    SimTestLine line;
    Ds1921Chip* chip = nullptr;
    int index = -1;
    TabletDevice_DS1921* device = nullptr;
};

enum class Operation { FullRead, RegisterRead, MissionStart, Comment };

// Uses the emulator's own code-to-temperature conversion, so the expected values come from the
// same conversion the chip applies.
double celsius(Variant variant, int code)
{
    return Ds1921Chip::codeTemperature(variant, code);
}

} // namespace

class TestDs1921 : public QObject
{
    Q_OBJECT

private slots:
    // Registers the simulated port backend before any test opens a port.
    void initTestCase() { OneWirePort::addBackend(SimPort::backend()); }
    void fullReadReproducesTheChipMemory_data();
    void fullReadReproducesTheChipMemory();
    void crcErrorIsRetried();
    void liftedLoggerFailsTheRead();
    void failureCauses_data();
    void failureCauses();
    void programmedMissionReadsBackAsLogged();
    void rolloverKeepsTheNewest2048();
    void storedImageDecodesLikeTheLiveLogger();
    void validation_data();
    void validation();
    void comment_data();
    void comment();
    void stopMissionAndClockStop();
    void builtInLineLoggersReadInFull();
};

void TestDs1921::fullReadReproducesTheChipMemory_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("model");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("firstBinLower");
    // firstBinLower is the lower edge of the first histogram bin, which for H and Z lies half a
    // degree below the range minimum.
    QTest::newRow("G") << int(Variant::G) << "KV-1G (DS1921G-F5)" << -40.0 << -40.0;
    QTest::newRow("H") << int(Variant::H) << "KV-1H (DS1921H-F5)" << 15.0 << 14.5;
    QTest::newRow("Z") << int(Variant::Z) << "KV-1Z (DS1921Z-F5)" << -5.0 << -5.5;
}

void TestDs1921::fullReadReproducesTheChipMemory()
{
    QFETCH(int, variant);
    QFETCH(QString, model);
    QFETCH(double, min);
    QFETCH(double, firstBinLower);
    Logger logger{Variant(variant)};
    QVERIFY(logger.device);
    QCOMPARE(logger.device->familyName(), QStringLiteral("KV-1 (DS1921)"));
    QCOMPARE(logger.device->modelName(), model);
    QCOMPARE(logger.device->temperatureRange().min, min);

    // Temperatures step through 20, 21 ... 26 and repeat every seven minutes of line time.
    logger.chip->setTemperatureSource([](qint64 ms) { return 20.0 + (ms / 60000) % 7; });
    logger.chip->startMission({1, 0, true, 10, 200});
    logger.advanceMinutes(3000);
    // General-purpose memory is filled too, so the image comparison covers more than mission data.
    logger.chip->pokeMemory(0x0100, QByteArray("general purpose memory"));

    QVector<int> percents;
    QVERIFY(logger.readAll(&percents));
    QCOMPARE(logger.device->memoryImage(), logger.chip->memory());
    // Fifteen pages a step, the last step the one page left, then the step that reports the end.
    QCOMPARE(percents.first(), 15 * 32 * 100 / 8192);
    QCOMPARE(percents.last(), 100);
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    // 256 pages in steps of fifteen: (256 + 14) / 15 = 18 steps, plus the end step makes 19.
    QCOMPARE(percents.size(), (8192 / 32 + 14) / 15 + 1);
    QCOMPARE(logger.device->histogramBins()->first().first, firstBinLower);
    QVERIFY(logger.chip->violations().isEmpty());
}

void TestDs1921::crcErrorIsRetried()
{
    Logger logger;
    // One damaged answer is retried inside the read, so readAll still succeeds with the whole
    // image.
    logger.chip->injectCrcError(0x90);
    QVERIFY(logger.readAll());
    QCOMPARE(logger.device->memoryImage(), logger.chip->memory());
}

void TestDs1921::liftedLoggerFailsTheRead()
{
    Logger logger;
    logger.chip->startMission({1, 0, false, 0, 255});
    logger.advanceMinutes(30);
    // After 2000 bytes of its commands the chip leaves the line, so the full read breaks off
    // partway.
    logger.line.line().bus().liftAfterBytes(logger.index, 2000);
    const qint64 before = logger.line.bus().clock().nowMs();
    QVERIFY(!logger.readAll());
    // A failed read leaves nothing decoded: no samples, no alarm rows and a sample count of zero.
    QVERIFY(!logger.device->isMemoryComplete());
    QVERIFY(logger.device->channel(0)->values.isEmpty());
    QVERIFY(logger.device->alarmStamps()->isEmpty());
    QCOMPARE(logger.device->missionSampleCount(), 0);
    // Eight attempts, each followed by its pause.
    QCOMPARE(logger.line.bus().clock().nowMs() - before, 800);
}

void TestDs1921::failureCauses_data()
{
    // The logger leaves the line after that many bytes of its commands; -1: it stays, and
    // every page it sends has a wrong CRC.
    QTest::addColumn<int>("liftAfterBytes");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("cause");
    QTest::newRow("full read, bad CRCs") << -1 << int(Operation::FullRead) << "CRC error";
    QTest::newRow("register read, bad CRCs") << -1 << int(Operation::RegisterRead) << "CRC error";
    QTest::newRow("full read, logger lifted") << 2000 << int(Operation::FullRead) << "no device";
    QTest::newRow("mission start, logger lifted") << 20 << int(Operation::MissionStart) << "no device";
    // Lifted inside the scratchpad write: the read-back fails, then the logger is not found.
    QTest::newRow("comment, logger lifted") << 5 << int(Operation::Comment) << "no device";
}

void TestDs1921::failureCauses()
{
    QFETCH(int, liftAfterBytes);
    QFETCH(int, operation);
    QFETCH(QString, cause);
    Logger logger;
    if (liftAfterBytes < 0)
        logger.chip->injectCrcErrorEvery(1);
    else
        logger.line.bus().liftAfterBytes(logger.index, liftAfterBytes);
    // Starts true, so an operation that is not run fails the check below.
    bool done = true;
    switch (Operation(operation)) {
    case Operation::FullRead:
        done = logger.readAll();
        break;
    case Operation::RegisterRead:
        done = logger.device->readRegisters();
        break;
    case Operation::MissionStart:
        done = logger.device->startMission();
        break;
    case Operation::Comment:
        // writeComment answers empty text on success and a message otherwise.
        done = logger.device->writeComment(QStringLiteral("Склад 3")).isEmpty();
        break;
    }
    QVERIFY(!done);
    // The cause is compared by its name from deviceFailureName().
    QCOMPARE(QString::fromLatin1(deviceFailureName(logger.device->lastFailure())), cause);
}

void TestDs1921::programmedMissionReadsBackAsLogged()
{
    Logger logger;
    TabletDevice_DS1921& device = *logger.device;
    // The mission is programmed only after a full read of the idle logger.
    QVERIFY(logger.readAll());

    // 20 °C is code 120; low alarms at or below code 40 (-20 °C), high at or above 160 (40 °C).
    QVector<double> temperatures(5, 20.0);
    // Queued in sample order: 5 normal, 300 low at -25, 10 normal, 3 high at 45, 5 normal, 2 low
    // at -30 and 5 normal, 330 in all. The alarm runs start at samples 5, 315 and 323.
    temperatures += QVector<double>(300, -25.0);
    temperatures += QVector<double>(10, 20.0);
    temperatures += QVector<double>(3, 45.0);
    temperatures += QVector<double>(5, 20.0);
    temperatures += QVector<double>(2, -30.0);
    temperatures += QVector<double>(5, 20.0);
    logger.chip->queueTemperatures(temperatures);

    // Thresholds are chip codes, and the setters answer empty text when they accept.
    QCOMPARE(device.setNewTemperatureThresholds({40, 160}), QString());
    QCOMPARE(device.setNewSampleInterval(120), QString());
    QCOMPARE(device.setNewStartDelay(120), QString());
    QVERIFY(device.setNewRollover(false));
    // The chip clock is set to 09:30:15. A two-minute delay runs to 09:32:15, and the first sample
    // falls on the next whole minute, 09:33.
    const QDateTime clockSet(QDate(2024, 5, 20), QTime(9, 30, 15));
    QVERIFY(device.setClockSetTime(clockSet));
    QVERIFY(device.startMission());
    QVERIFY(logger.chip->violations().isEmpty());

    // Re-read after the start: the mission waits for its delay, then the next minute.
    QVERIFY(device.isMissionRunning());
    QCOMPARE(device.missionStateText(), QStringLiteral("Ожидание задержки запуска измерений"));
    const QDateTime firstSample(QDate(2024, 5, 20), QTime(9, 33));
    QCOMPARE(device.missionStartTime(), firstSample);
    QCOMPARE(device.temperatureThresholds().high, 160);
    // The chip holds 2 at 0x20D after the 120-second interval was set.
    QCOMPARE(logger.chipByte(0x20D), quint8(2));

    logger.advanceMinutes(24 * 60);
    QVERIFY(device.readRegisters());
    QCOMPARE(device.deviceTime(), logger.chip->clockTime());
    // A day later the chip clock reads about 09:30:15; samples every two minutes from 09:33 up to
    // 09:29 give 1436 / 2 + 1 = 719.
    QCOMPARE(device.missionSampleCount(), 719);

    QVERIFY(logger.readAll());
    const auto& logged = logger.chip->loggedSamples();
    QCOMPARE(device.missionStateText(), QStringLiteral("Идёт выпонение миссии"));
    QCOMPARE(device.missionStartTime(), firstSample);
    QCOMPARE(logged.front().time, firstSample);
    QCOMPARE(device.firstSampleTime(), logged.front().time);
    QCOMPARE(device.lastSampleTime(), logged.back().time);
    QCOMPARE(device.logStartTime(), firstSample);
    QCOMPARE(device.logInterval(), 120);
    QCOMPARE(device.sampleInterval(), 120);
    // Expected as 0 a day into the mission, although two minutes were set.
    QCOMPARE(device.startDelay(), 0);
    QVERIFY(!device.isRollover());
    QVERIFY(device.temperatureLowAlarm() && device.temperatureHighAlarm());

    QVector<double> expectedValues;
    QVector<double> expectedHistogram(64, 0.0);
    for (const Ds1921Chip::LoggedSample& sample : logged) {
        expectedValues.append(celsius(Variant::G, sample.code));
        // Four codes per bin across 64 bins: code 120 (20 °C) falls in bin 30.
        expectedHistogram[sample.code >> 2] += 1;
    }
    QCOMPARE(device.channel(0)->values, expectedValues);
    QCOMPARE(*device.histogram(), expectedHistogram);
    QCOMPARE(device.channel(0)->lowThreshold, -20.0);
    // Runs are counted, not samples: the 300-sample run and the 2-sample run are the two low
    // violations.
    QCOMPARE(device.channel(0)->lowViolations, 2);

    // Each run of alarming samples is one period, from its first sample to the slot after its
    // last; the 300-sample run spans two chip records and still makes one row.
    QStringList expectedTable{"Выход за порог", "Начало", "Конец"};
    // Each period ends one interval after its last sample: the 300-sample run ends 600 minutes
    // after its first.
    auto addRun = [&](const QString& kind, int first, int count) {
        expectedTable << kind << logged.at(size_t(first)).time.toString(minuteFormat)
                      << logged.at(size_t(first)).time.addSecs(120LL * count).toString(minuteFormat);
    };
    addRun("Нижний", 5, 300);
    addRun("Верхний", 315, 3);
    addRun("Нижний", 323, 2);
    QCOMPARE(*device.alarmStamps(), expectedTable);
    // The twelve raw bytes from 0x220 must match exactly as well.
    QCOMPARE(logger.chip->memory().mid(0x220, 12),
             QByteArray::fromHex("060000FF050100"
                                 "2D"
                                 "440100"
                                 "02"));
}

void TestDs1921::rolloverKeepsTheNewest2048()
{
    Logger logger;
    QVector<double> temperatures;
    // Codes 0 to 250 repeat, converted back to temperatures so the decoded values can be compared
    // with the queue.
    for (int i = 0; i < 5000; ++i)
        temperatures.append(celsius(Variant::G, i % 251));
    logger.chip->queueTemperatures(temperatures);
    logger.device->setNewRollover(true);
    logger.device->setClockSetTime(QDateTime(QDate(2024, 5, 20), QTime(10, 0, 30)));
    QVERIFY(logger.device->startMission());
    // 5000 minutes give 5000 samples, more than the 2048 the log holds, so the log wraps.
    logger.advanceMinutes(5000);

    QVERIFY(logger.readAll());
    QCOMPARE(logger.device->missionSampleCount(), 5000);
    QVERIFY(logger.device->isLogOverflowed());
    // Sample 5000 - 2047 = 2953 (index 2952) is the oldest kept, at log index 5000 mod 2048.
    QCOMPARE(int(quint8(logger.device->memoryImage().at(0x1000 + 904))), 2952 % 251);
    const QVector<double> values = logger.device->channel(0)->values;
    QCOMPARE(values.size(), 2048);
    QCOMPARE(values, temperatures.mid(5000 - 2048));
    const auto& logged = logger.chip->loggedSamples();
    QCOMPARE(logger.device->lastSampleTime(), logged.back().time);
    // The first kept sample is 2047 one-minute steps before the last.
    QCOMPARE(logger.device->firstSampleTime(), logged.back().time.addSecs(-2047 * 60));
    QCOMPARE(logger.device->firstSampleTime(), logged.at(5000 - 2048).time);
}

void TestDs1921::storedImageDecodesLikeTheLiveLogger()
{
    Logger logger{Variant::Z};
    // 25 °C every fifth minute and 10 °C otherwise; the check at the end expects more than the
    // three header entries in the alarm table.
    logger.chip->setTemperatureSource([](qint64 ms) { return 10.0 + 15.0 * ((ms / 60000) % 5 == 0); });
    logger.chip->startMission({2, 0, false, 20, 200});
    logger.advanceMinutes(600);
    QVERIFY(logger.readAll());

    // The factory rebuilds a model from the ROM and the saved memory image alone, with no line.
    std::unique_ptr<TabletDevice> stored(TabletDeviceFactory::create(logger.device->rom, logger.device->memoryImage()));
    QVERIFY(stored);
    QCOMPARE(stored->modelName(), logger.device->modelName());
    QCOMPARE(stored->channel(0)->values, logger.device->channel(0)->values);
    QCOMPARE(*stored->alarmStamps(), *logger.device->alarmStamps());
    QCOMPARE(*stored->histogram(), *logger.device->histogram());
    QCOMPARE(stored->firstSampleTime(), logger.device->firstSampleTime());
    QVERIFY(stored->alarmStamps()->size() > 3);
}

void TestDs1921::validation_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("storedA");
    QTest::addColumn<int>("storedB");
    QTest::addColumn<QString>("message");
    const QString tooLow = "Нижний температурный порог за пределами измерения";
    const QString tooHigh = "Верхний температурный порог за пределами измерения";
    const QString order = "Нижний температурный порог должен быть меньше верхнего температурного порога";
    const QString intervalRange = "Интервал измерений должен быть в промежуте [1..255] минут";
    const QString seconds = "Интервал измерений не должен содержать секунды";
    const QString delayRange = "Задержка запуска миссии должна быть в промежутке [0..65533] минут";
    QTest::newRow("thresholds accepted") << "thresholds" << 10 << 200 << 10 << 200 << QString();
    // Each row gives what the setter answers and what the model then holds: here -1 is refused
    // with a message, and the low threshold held is 0.
    QTest::newRow("low below range") << "thresholds" << -1 << 200 << 0 << 200 << tooLow;
    QTest::newRow("high above range") << "thresholds" << 10 << 251 << 10 << 250 << tooHigh;
    QTest::newRow("thresholds swapped") << "thresholds" << 200 << 10 << 10 << 200 << order;
    // Equal thresholds are refused, and the model holds 0 and 250.
    QTest::newRow("thresholds equal") << "thresholds" << 100 << 100 << 0 << 250 << order;
    QTest::newRow("interval 2 min") << "interval" << 120 << 0 << 120 << 0 << QString();
    QTest::newRow("interval 90 s") << "interval" << 90 << 0 << 60 << 0 << seconds;
    // 16000 s is above 255 minutes, so the model holds 255 × 60 = 15300 s.
    QTest::newRow("interval 16000 s") << "interval" << 16000 << 0 << 15300 << 0 << intervalRange;
    QTest::newRow("interval 30 s") << "interval" << 30 << 0 << 60 << 0 << intervalRange;
    QTest::newRow("delay 0") << "delay" << 0 << 0 << 0 << 0 << QString();
    // 150 s loses its 30 seconds and is accepted as 120.
    QTest::newRow("delay seconds cut") << "delay" << 150 << 0 << 120 << 0 << QString();
    QTest::newRow("delay 65533 min") << "delay" << 65533 * 60 << 0 << 3931980 << 0 << QString();
    // 65534 minutes is refused, yet the model holds 65533 × 60 = 3931980 s.
    QTest::newRow("delay 65534 min") << "delay" << 65534 * 60 << 0 << 3931980 << 0 << delayRange;
    QTest::newRow("delay negative") << "delay" << -60 << 0 << 0 << 0 << delayRange;
}

void TestDs1921::validation()
{
    QFETCH(QString, setter);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, storedA);
    QFETCH(int, storedB);
    QFETCH(QString, message);
    // A model with no line: only the setters and what they store are checked.
    TabletDevice_DS1921 device(Rom::fromBytes(Ds1921Chip::romFor(Variant::G, 1)), nullptr);
    if (setter == "thresholds") {
        QCOMPARE(device.setNewTemperatureThresholds({a, b}), message);
        QCOMPARE(device.newTemperatureThresholds().low, storedA);
        QCOMPARE(device.newTemperatureThresholds().high, storedB);
    } else if (setter == "interval") {
        QCOMPARE(device.setNewSampleInterval(a), message);
        QCOMPARE(device.newSampleInterval(), storedA);
    } else {
        QCOMPARE(device.setNewStartDelay(a), message);
        QCOMPARE(device.newStartDelay(), storedA);
    }
}

void TestDs1921::comment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("written");
    const QString thirtyOne(31, QLatin1Char('x'));
    // 31 characters is the longest comment accepted.
    QTest::newRow("31 characters") << thirtyOne << QString() << thirtyOne << true;
    // Refused: the comment stays the earlier one and nothing is written.
    QTest::newRow("32 characters") << QString(32, QLatin1Char('x'))
                                   << "Слишком длинный комментарий. Максимальный размер 31 символов"
                                   << "Склад" << false;
    QTest::newRow("Cyrillic") << "Камера №2" << QString() << "Камера №2" << true;
    // Writing the comment already held sends nothing.
    QTest::newRow("unchanged") << "Склад" << QString() << "Склад" << false;
    QTest::newRow("emptied") << QString() << QString() << QString() << true;
}

void TestDs1921::comment()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(bool, written);
    Logger logger;
    QTextCodec* codec = QTextCodec::codecForName("Windows-1251");
    // The chip stores the comment at 0x80 as Windows-1251 text ended by a NUL byte.
    logger.chip->pokeMemory(0x80, codec->fromUnicode("Склад") + QByteArray(1, '\0'));
    QVERIFY(logger.readAll());
    QCOMPARE(logger.device->comment(), QStringLiteral("Склад"));

    // Line time grows only if something went over the line, which shows whether a write happened.
    const double lineTime = logger.line.line().bus().lineTimeUs();
    QCOMPARE(logger.device->writeComment(text), message);
    QCOMPARE(logger.line.line().bus().lineTimeUs() > lineTime, written);
    QCOMPARE(logger.device->comment(), stored);
    // What the logger holds now reads back as the same comment.
    QVERIFY(logger.readAll());
    QCOMPARE(logger.device->comment(), stored);
}

void TestDs1921::stopMissionAndClockStop()
{
    Logger logger;
    TabletDevice_DS1921& device = *logger.device;
    QVERIFY(logger.readAll());
    QVERIFY(device.startMission());
    logger.advanceMinutes(10);
    QVERIFY(device.readRegisters());
    QVERIFY(device.isMissionRunning());

    QVERIFY(device.stopMission());
    QCOMPARE(logger.chipByte(0x214) & 0x20, 0); // mission no longer in progress
    QCOMPARE(logger.chipByte(0x20E) & 0x10, 0x10); // missions disabled
    QCOMPARE(device.missionStateText(), QStringLiteral("Миссия остановлена"));
    const int samples = int(logger.chip->loggedSamples().size());
    // Ten more minutes add no samples once the mission is stopped.
    logger.advanceMinutes(10);
    QCOMPARE(int(logger.chip->loggedSamples().size()), samples);

    // Storage: the clock stops, a running mission first.
    QVERIFY(device.startMission());
    QVERIFY(device.isMissionRunning());
    // Stopping the clock while a mission runs also ends the mission, as the checks at 0x20E and
    // 0x214 show.
    QVERIFY(device.setClockStopped(true));
    QVERIFY(device.isClockStopped());
    QCOMPARE(logger.chipByte(0x20E) & 0x80, 0x80);
    QCOMPARE(logger.chipByte(0x214) & 0x20, 0);
    const QDateTime stoppedAt = logger.chip->clockTime();
    logger.advanceMinutes(60);
    // An hour later the chip clock still shows the moment it stopped.
    QCOMPARE(logger.chip->clockTime(), stoppedAt);

    // Already stopped: nothing goes over the line.
    const double lineTime = logger.line.line().bus().lineTimeUs();
    QVERIFY(device.setClockStopped(true));
    QCOMPARE(logger.line.line().bus().lineTimeUs(), lineTime);

    // Started again, the clock runs on from where it stopped: one minute later it reads stoppedAt
    // plus 60 s.
    QVERIFY(device.setClockStopped(false));
    QCOMPARE(logger.chipByte(0x20E) & 0x80, 0);
    logger.advanceMinutes(1);
    QCOMPARE(logger.chip->clockTime(), stoppedAt.addSecs(60));
    QVERIFY(logger.chip->violations().isEmpty());
}

void TestDs1921::builtInLineLoggersReadInFull()
{
    // The built-in sim port is expected to carry exactly two DS1921 loggers, each with a running
    // mission, samples, a comment and alarm rows; other models on it are skipped.
    qputenv("KVMORVANE_PORT", "sim");
    OneWireSession session;
    session.poll();
    int read = 0;
    for (int i = 0; i < session.deviceCount(); ++i) {
        auto* device = dynamic_cast<TabletDevice_DS1921*>(session.device(i));
        if (!device)
            continue;
        bool finished = false;
        // A null percent pointer is passed here, and every step must still succeed.
        while (!finished)
            QVERIFY(device->readNext(&finished, nullptr));
        device->decode();
        QVERIFY(device->isMissionRunning());
        QVERIFY(!device->channel(0)->values.isEmpty());
        QVERIFY(!device->comment().isEmpty());
        QVERIFY(device->alarmStamps()->size() > 3);
        ++read;
    }
    QCOMPARE(read, 2);
    qunsetenv("KVMORVANE_PORT");
}

QTEST_GUILESS_MAIN(TestDs1921)
#include "tst_ds1921.moc"
