// Programming a DS1925 against its emulator on a virtual clock: the checks of the next mission's
// settings, starting and stopping missions with and without passwords, the clock stop, the
// supply voltage and the comment.
#include "tests/loggers/Ds1925Fixture.h"
#include "tests/support/TestSettings.h"

#include <QTextCodec>
#include <QtTest>

namespace {

// What the lower layers read in this test.
TestSettings settings;

} // namespace

namespace {

QByteArray frameRead(Ds1925Chip& chip, SimClock& clock, const QByteArray& password)
{
    // One register page read straight from the chip: the frame, its CRC, the pulse, the result.
    chip.reset();
    // The password goes straight after the fixed frame bytes, so the caller's eight bytes are part
    // of what the chip checks; passwordsOfAMission uses this to expect different result bytes for
    // an all-0xFF password and for the read password.
    const QByteArray frame = QByteArray::fromHex("660B440002") + password;
    for (char c : frame)
        chip.exchange(quint8(c), false);
    chip.exchange(0xFF, false);
    chip.exchange(0xFF, false);
    // Only the last of the three trailing 0xFF bytes passes true as the second argument; the two
    // before it pass false like the frame bytes.
    chip.exchange(0xFF, true);
    // The 5 ms run on the virtual clock, so the chip sees the time pass before the result byte is
    // clocked out, without the test waiting for it.
    clock.advanceMs(5);
    return QByteArray(1, char(chip.exchange(0xFF, false)));
}

} // namespace

class TestDs1925Program : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and clears the shared password, so one that
    // passwordsOfAMission leaves in the settings store does not reach the next test.
    void cleanup() { settings.setPassword(std::nullopt); }

    // Each row names the setter to call, whether seconds sampling is on, its one or two inputs,
    // the value expected to be stored afterwards and the expected message, empty on success.
    // Thresholds are packed as low * 1000 + high so one int column compares both.
    void validationOfTheNextMission_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<bool>("seconds");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("message");
        const QString secondsRange = QStringLiteral("Интервал измерений должен быть в промежуте [180..16383] секунд");
        const QString minutesRange = QStringLiteral("Интервал измерений должен быть в промежуте [3..16383] минут");
        const QString delayRange
            = QStringLiteral("Задержка запуска миссии должна быть в промежутке [0..16777214] минут");
        // A refused value is still stored clamped: 120 s in seconds mode gives the message but
        // leaves 180 stored.
        QTest::newRow("interval 120 s") << "interval" << true << 120 << 0 << 180 << secondsRange;
        QTest::newRow("interval 180 s") << "interval" << true << 180 << 0 << 180 << QString();
        QTest::newRow("interval 16384 s") << "interval" << true << 16384 << 0 << 16383 << secondsRange;
        QTest::newRow("interval 120 s in minutes") << "interval" << false << 120 << 0 << 180 << minutesRange;
        // In minutes mode a value with leftover seconds is refused and rounded down to whole
        // minutes: 250 s keeps 240.
        QTest::newRow("interval 250 s in minutes") << "interval" << false << 250 << 0 << 240
                                                   << QStringLiteral("Интервал измерений не должен содержать секунды");
        QTest::newRow("interval 600 s in minutes") << "interval" << false << 600 << 0 << 600 << QString();
        // 982980 is 16383 * 60, the largest minutes interval expressed in seconds, which is what
        // 982981 is clamped to.
        QTest::newRow("interval above 16383 minutes") << "interval" << false << 982981 << 0 << 982980 << minutesRange;
        QTest::newRow("delay 0") << "delay" << false << 0 << 0 << 0 << QString();
        // Unlike the interval, the delay drops leftover seconds without an error: 90 s is stored
        // as 60.
        QTest::newRow("delay 90 s") << "delay" << false << 90 << 0 << 60 << QString();
        QTest::newRow("delay negative") << "delay" << false << -60 << 0 << 0 << delayRange;
        // 1006632840 is 16777214 * 60, the top of the delay range in seconds; one minute more is
        // refused and clamped back to it.
        QTest::newRow("delay at the limit") << "delay" << false << 1006632840 << 0 << 1006632840 << QString();
        QTest::newRow("delay past the limit") << "delay" << false << 1006632900 << 0 << 1006632840 << delayRange;
        QTest::newRow("thresholds in order") << "thresholds" << false << 60 << 120 << 60 * 1000 + 120 << QString();
        // An out-of-range threshold is refused but clamped to the nearest allowed value (1 becomes
        // 2, 253 becomes 252), while low above high is stored swapped as 60 and 120.
        QTest::newRow("low out of range") << "thresholds" << false << 1 << 120 << 2 * 1000 + 120
                                          << QStringLiteral("Нижний температурный порог за пределами измерения");
        QTest::newRow("high out of range") << "thresholds" << false << 60 << 253 << 60 * 1000 + 252
                                           << QStringLiteral("Верхний температурный порог за пределами измерения");
        QTest::newRow("low above high") << "thresholds" << false << 120 << 60
                                        << 60 * 1000
                + 120 << QStringLiteral("Нижний температурный порог должен быть меньше верхнего порога");
        // Equal thresholds are the only threshold case expected to leave 2 and 252 stored rather
        // than the given pair.
        QTest::newRow("equal thresholds")
            << "thresholds" << false << 90 << 90 << 2 * 1000 + 252
            << QStringLiteral("Нижний температурный порог должен быть меньше верхнего порога");
    }
    void validationOfTheNextMission()
    {
        QFETCH(QString, setter);
        QFETCH(bool, seconds);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, stored);
        QFETCH(QString, message);
        // Each row builds a fresh device that has not read any registers, so nothing set in an
        // earlier row carries over.
        TabletDevice_DS1925 device(Rom::fromBytes(QByteArray::fromHex("530A251900000000")), nullptr);
        // Seconds sampling is set before the setter is called, because the interval limits and the
        // whole-minute rule depend on it.
        device.setNewSecondsSampling(seconds ? 1 : 0);
        if (setter == QLatin1String("interval")) {
            QCOMPARE(device.setNewSampleInterval(a), message);
            QCOMPARE(device.newSampleInterval(), stored);
        } else if (setter == QLatin1String("delay")) {
            QCOMPARE(device.setNewStartDelay(a), message);
            QCOMPARE(device.newStartDelay(), stored);
        } else {
            QCOMPARE(device.setNewTemperatureThresholds({a, b}), message);
            QCOMPARE(device.newTemperatureThresholds().low * 1000 + device.newTemperatureThresholds().high, stored);
        }
    }

    // Checks what a fresh device reports about the next mission before any line traffic, including
    // how its answers change as the resolution and the seconds mode are switched.
    void nextMissionAnswers()
    {
        TabletDevice_DS1925 device(Rom::fromBytes(QByteArray::fromHex("530A251900000000")), nullptr);
        // Rollover cannot be switched on: the setter returns false and the flag stays false, while
        // setting it to false succeeds.
        QVERIFY(!device.setNewRollover(true));
        QVERIFY(!device.newRollover());
        QVERIFY(device.setNewRollover(false));
        QCOMPARE(device.newLogCapacity(), 125440);
        device.setNewTemperatureHighResolution(1);
        // High resolution halves the log capacity, from 125440 to 62720 samples.
        QCOMPARE(device.newLogCapacity(), 62720);
        QCOMPARE(device.newTemperatureRange().toRaw(-40.0), 512);
        QCOMPARE(device.newTemperatureRange().thresholdShift, 8);
        QCOMPARE(device.maxSampleInterval(), 982980);
        QCOMPARE(device.maxStartDelay(), 1006632840);
        QCOMPARE(device.newSampleInterval(), 180);
        QCOMPARE(device.temperatureResolutionNames(),
                 (QStringList{QStringLiteral("Обычная точность [0.5°C]"),
                              QStringLiteral("Повышенная точность [0.0625°C]")}));
        device.setNewSecondsSampling(1);
        // Seconds mode lowers the interval limit from 982980 to 16383.
        QCOMPARE(device.maxSampleInterval(), 16383);
        QCOMPARE(device.setNewSampleInterval(16000), QString());
        device.setNewSecondsSampling(0);
        // Switching seconds mode off again keeps 16000 as the stored interval, although it is not
        // a whole number of minutes.
        QCOMPARE(device.newSampleInterval(), 16000);
        QVERIFY(device.newLogsTemperature());
        QVERIFY(!device.newLogsHumidity());
        QCOMPARE(device.channelModeNames(), QStringList());

        const QDateTime clock(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime);
        device.setClockSetTime(clock);
        device.setNewStartDelay(600);
        QCOMPARE(device.newMissionStartTime(), clock.addSecs(600));
        // End time = start + capacity * interval, here 600 + 62720 * 16000 s; 62720 applies
        // because high resolution was set above, and qint64 keeps the product from overflowing
        // int.
        QCOMPARE(device.newMissionEndTime(), clock.addSecs(600 + qint64(62720) * 16000));
    }

    void startsAndStopsAMission()
    {
        // The fixture's chip first holds a finished two-sample mission, and the device must read
        // it completely before it is programmed.
        Ds1925Fixture line;
        line.storeMission({0x60, 0x61}, false, 1700000000);
        TabletDevice_DS1925* device = line.device();
        QVERIFY(Ds1925Fixture::readAll(*device));

        QCOMPARE(device->setNewTemperatureThresholds({80, 100}), QString());
        device->setNewTemperatureHighResolution(1);
        QCOMPARE(device->setNewSampleInterval(300), QString());
        QCOMPARE(device->setNewStartDelay(120), QString());
        const QDateTime clockSet(QDate(2024, 6, 1), QTime(8, 30), Qt::LocalTime);
        device->setClockSetTime(clockSet);
        QVERIFY(device->startMission());

        // The checks below look at the chip's raw register bytes after programming, not at the
        // device's own copy of them.
        const QByteArray memory = line.chip().memory();
        QVERIFY(memory[0x215] & 0x02);
        QCOMPARE(memory.mid(0x206, 2), QByteArray::fromHex("0500"));
        QCOMPARE(memory.mid(0x208, 2), QByteArray::fromHex("5064"));
        QCOMPARE(quint8(memory[0x210]), quint8(0x03));
        QCOMPARE(quint8(memory[0x212]), quint8(0x01));
        QCOMPARE(quint8(memory[0x213]), quint8(0x05));
        QCOMPARE(memory.mid(0x216, 3), QByteArray::fromHex("020000"));
        // 00h at 0x227 here, since no passwords were set for this mission.
        QCOMPARE(quint8(memory[0x227]), quint8(0x00));
        QCOMPARE(memory.mid(0x220, 3), QByteArray(3, char(0)));
        // The chip's clock counter decodes back to exactly the time passed to setClockSetTime, so
        // the clock was written together with the mission.
        QCOMPARE(Ds1925Image::decodeTime(line.chip().clockCount()).secsTo(clockSet), 0);
        QVERIFY(device->isMissionRunning());
        QCOMPARE(device->missionStateText(), QStringLiteral("Ожидание задержки запуска измерений"));
        QCOMPARE(device->temperatureThresholds().low, 80);

        // Voltage is refused during the mission, without a byte on the line.
        line.line.line().bus().resetLineTime();
        QString error;
        QCOMPARE(device->readVoltage(&error), 0.0);
        QCOMPARE(error, QStringLiteral("Невозможно определить напряжение питания во время выполнения миссии"));
        QCOMPARE(line.line.line().bus().lineTimeUs(), 0.0);

        // Once the delay is over the mission logs.
        line.line.bus().clock().advanceMs(3 * 60 * 1000);
        QVERIFY(device->readRegisters());
        QCOMPARE(device->missionStateText(), QStringLiteral("Идёт выпонение миссии"));
        // The mission start is the programmed clock time plus the 120 s delay.
        QCOMPARE(device->missionStartTime(), clockSet.addSecs(120));
        QCOMPARE(device->missionSampleCount(), 1);

        QVERIFY(device->stopMission());
        QVERIFY(!device->isMissionRunning());
        // Stopping clears bit 1 of 0x215, the same bit that startMission set.
        QVERIFY(!(line.chip().memory()[0x215] & 0x02));
        line.chip().setSupplyVoltage(3.05);
        // The supply of 3.05 V comes back quantized: 3.05 * 1024 = 3123.2, read as 3123 / 1024 V.
        QCOMPARE(device->readVoltage(&error), 3123 / 1024.0);
        QVERIFY(error.isEmpty());
        QVERIFY(line.chip().violations().isEmpty());
    }

    void passwordsOfAMission()
    {
        Ds1925Fixture line;
        TabletDevice_DS1925* device = line.device();
        QVERIFY(device->readRegisters());

        // Read and full passwords protect the new mission.
        device->setPasswords(QStringLiteral("чтение"), QStringLiteral("запись"));
        QVERIFY(device->startMission());
        QVERIFY(device->isPasswordEnabled());
        // AAh at 0x227 is what the chip holds with protection on, against 00h without passwords.
        QCOMPARE(quint8(line.chip().memory()[0x227]), quint8(0xAA));
        const QByteArray readPassword = TabletDevice::passwordBytes(QStringLiteral("чтение"));
        const QByteArray fullPassword = TabletDevice::passwordBytes(QStringLiteral("запись"));
        QCOMPARE(frameRead(line.chip(), line.line.bus().clock(), QByteArray(8, char(0xFF))), QByteArray(1, char(0x11)));
        QCOMPARE(frameRead(line.chip(), line.line.bus().clock(), readPassword), QByteArray(1, char(0xAA)));
        // The scratchpad no longer holds the passwords.
        line.chip().reset();
        // The scratchpad is read raw after a reset: one 0xAA byte, then 35 bytes clocked out.
        line.chip().exchange(0xAA, false);
        QByteArray scratchpad;
        for (int i = 0; i < 35; ++i)
            scratchpad.append(char(line.chip().exchange(0xFF, false)));
        QVERIFY(!scratchpad.contains(fullPassword));
        // The raw exchanges above go round the device, so the chip's violation list is emptied
        // before the device's own steps are checked.
        line.chip().clearViolations();

        // Without the full password the mission cannot be stopped; with the settings store's it can.
        QVERIFY(!device->stopMission());
        settings.setPassword(fullPassword);
        // attachSettingsPasswords takes the full password from the settings store; only after it
        // does stopMission succeed.
        QVERIFY(device->attachSettingsPasswords());
        QVERIFY(device->stopMission());

        // Both passwords blank: protection off (0x227 = 00h) and blank passwords on the line.
        device->setPasswords(QString(), QString());
        QVERIFY(device->startMission());
        QCOMPARE(quint8(line.chip().memory()[0x227]), quint8(0x00));
        QVERIFY(!device->isPasswordEnabled());
        QVERIFY(!device->usesSettingsPasswords());
        // The settings password is cleared first, so the stop that follows can only succeed with
        // the blank passwords the device now holds.
        settings.setPassword(std::nullopt);
        line.chip().clearViolations();
        QVERIFY(device->stopMission());
        // An empty violation list shows the stop sent nothing that the chip flagged.
        QVERIFY(line.chip().violations().isEmpty());
    }

    void clockStopForStorage()
    {
        Ds1925Fixture line;
        // A mission with default settings runs on the chip before the device reads anything, so
        // isMissionRunning is true before the clock is stopped.
        line.chip().startMission({});
        TabletDevice_DS1925* device = line.device();
        QVERIFY(device->readRegisters());
        QVERIFY(device->isMissionRunning());
        QVERIFY(device->setClockStopped(true));
        QVERIFY(device->isClockStopped());
        // Stopping the clock also ends the mission, as the device reports it.
        QVERIFY(!device->isMissionRunning());
        const quint32 stoppedAt = line.chip().clockCount();
        line.line.bus().clock().advanceMs(60000);
        // With the clock stopped a virtual minute passes without the counter moving.
        QCOMPARE(line.chip().clockCount(), stoppedAt);
        QVERIFY(device->setClockStopped(false));
        line.line.bus().clock().advanceMs(60000);
        // After restarting, 60 s of virtual time advance the counter by at least 60.
        QVERIFY(line.chip().clockCount() >= stoppedAt + 60);
        QVERIFY(line.chip().violations().isEmpty());
    }

    void writesTheCommentIntoFlash()
    {
        Ds1925Fixture line;
        const QByteArray userData = QByteArrayLiteral("kept user data");
        // User data at 0x0000 and a NUL-terminated comment at 0x0080 are placed in the chip before
        // the device reads it, so the test can see what a comment write leaves alone.
        line.chip().pokeMemory(0x0000, userData);
        line.chip().pokeMemory(0x0080, QByteArrayLiteral("Old text").append('\0'));
        TabletDevice_DS1925* device = line.device();
        QVERIFY(Ds1925Fixture::readAll(*device));
        QCOMPARE(device->comment(), QStringLiteral("Old text"));

        // Writing the comment the logger already holds returns no error.
        QCOMPARE(device->writeComment(QStringLiteral("Old text")), QString());
        // 32 characters are refused while 31 are accepted below: the 32 bytes from 0x80 hold the
        // text and its NUL.
        QCOMPARE(device->writeComment(QString(32, QLatin1Char('x'))),
                 QStringLiteral("Слишком длинный комментарий. Максимальный размер 31 символов"));
        // Flash bits come back only by clearing: the other user data must survive it.
        QCOMPARE(device->writeComment(QStringLiteral("Склад №4")), QString());
        QCOMPARE(device->comment(), QStringLiteral("Склад №4"));
        const QByteArray memory = line.chip().memory();
        QCOMPARE(memory.left(userData.size()), userData);
        // 9 bytes: the 8 characters of the new comment in Windows-1251, one byte each, plus the
        // NUL.
        QCOMPARE(memory.mid(0x80, 9), storedCommentBytes());
        // The device's memory image is updated together with the chip, so both hold the same 32
        // comment bytes.
        QCOMPARE(device->memoryImage().mid(0x80, 32), memory.mid(0x80, 32));
        QCOMPARE(device->writeComment(QString(31, QLatin1Char('y'))), QString());
        // An empty comment really erases the old one on the logger.
        QCOMPARE(device->writeComment(QString()), QString());
        // An empty comment leaves all 32 bytes at 0xFF rather than writing a lone NUL.
        QCOMPARE(line.chip().memory().mid(0x80, 32), QByteArray(32, char(0xFF)));
        QCOMPARE(device->comment(), QString());
        QCOMPARE(line.chip().memory().left(userData.size()), userData);
        QVERIFY(line.chip().violations().isEmpty());

        // A logger that refuses the write: protection on and a wrong password.
        QCOMPARE(device->writeComment(QStringLiteral("abc")), QString());
        // Protection is switched on with a full password the device does not hold; readRegisters
        // lets the device see the new state before the write.
        line.chip().setPasswords(QByteArray(8, char(0xFF)), QByteArrayLiteral("secret12"), true);
        QVERIFY(device->readRegisters());
        QCOMPARE(device->writeComment(QStringLiteral("other")), QStringLiteral("Ошибка: Возможно защищено паролем"));
        // The refused write leaves the device's comment at the last one written.
        QCOMPARE(device->comment(), QStringLiteral("abc"));
    }

    // A device whose registers were never read refuses the comment at once with a generic error
    // instead of touching a line.
    void commentNeedsTheRegisters()
    {
        TabletDevice_DS1925 device(Rom::fromBytes(QByteArray::fromHex("530A251900000000")), nullptr);
        QCOMPARE(device.writeComment(QStringLiteral("x")), QStringLiteral("Программная ошибка"));
    }

private:
    // Builds the expected bytes separately through QTextCodec, so the check does not rely on the
    // device's own encoding code.
    static QByteArray storedCommentBytes()
    {
        return QTextCodec::codecForName("Windows-1251")->fromUnicode(QStringLiteral("Склад №4")).append('\0');
    }
};

// Runs the tests without a GUI application object, since none of them needs a display.
QTEST_GUILESS_MAIN(TestDs1925Program)
#include "tst_ds1925program.moc"
