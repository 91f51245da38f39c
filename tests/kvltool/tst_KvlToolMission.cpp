// kvltool start, stop and store on the simulated line: one logger and all, options checked by
// the logger and by the tool, passwords from a file.
#include "tests/support/MissionLine.h"

#include "core/Settings.h"
#include "tests/support/KvlToolRun.h"

#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Scenario for MissionLine: a line clock and two loggers, one DS1922L and one DS1925, each with
// its clock 20 seconds ahead of the line's. Only the first logger carries a comment.
const QByteArray twoLoggers = R"({
  "clock": "2024-05-01T12:00:00Z",
  "loggers": [
    { "model": "DS1922L", "serial": "0000001922A1", "clock": "2024-05-01T12:00:20Z", "comment": "Склад" },
    { "model": "DS1925", "serial": "00000019250A", "clock": "2024-05-01T12:00:20Z" }
  ]
})";

} // namespace

// QtTest runs each private slot as a test. m_dir lives as long as the test object, so every
// password file and the FIFO made here stay on disk for all the runs that name them.
class tst_KvlToolMission : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes text to a new file in m_dir and returns its full path for --passwords. The QFile
    // closes when the function returns, so the bytes are on disk before the tool reads them. If
    // the file cannot be written, qFatal ends the whole test run instead of letting a test pass on
    // a missing file.
    QString passwordFile(const QByteArray& text)
    {
        // One counter is shared by every call in the process, so the names run passwords1,
        // passwords2, and so on. A later file never overwrites one that an earlier run was given.
        static int count = 0;
        QFile file(m_dir.filePath(QStringLiteral("passwords%1").arg(++count)));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the password file");
        file.write(text);
        return file.fileName();
    }

    // Looks through the session's devices for the one whose ROM string equals rom and returns what
    // line.readLogger gives for that index. Returns nullptr when no device matches. The comparison
    // is exact, so callers pass the session's own spelling of the ROM, not the lower-case one
    // given to the tool.
    static TabletDevice* logger(MissionLine& line, const QString& rom)
    {
        for (int i = 0; i < line.session->deviceCount(); ++i) {
            if (line.session->device(i)->romString() == rom)
                return line.readLogger(i);
        }
        return nullptr;
    }

private slots:
    void startsOneLoggerAsAsked();
    void limitsRoundTowardTheInside();
    void startsStopsAndStoresEveryLogger();
    void refusedByTheLogger();
    void badArguments_data();
    void badArguments();
    void refusedPasswordFiles_data();
    void refusedPasswordFiles();
    void passwordFileIsReadWhole();
    void lineFaultIsNamed();
    void portIsGivenToTheSession();
};

// Picks the DS1922 by model name at whichever index it has. Its ROM goes to the tool in lower
// case, and every mission option is set, so each one can be read back from the logger afterwards.
void tst_KvlToolMission::startsOneLoggerAsAsked()
{
    MissionLine line(twoLoggers);
    const QString ds1922 = line.session->device(0)->modelName().contains(QLatin1String("1922"))
        ? line.session->device(0)->romString()
        : line.session->device(1)->romString();
    const KvlToolRun run
        = runKvlTool({"start", "--port", "sim", "--rom", ds1922.toLower(), "--interval", "600", "--delay", "10",
                      "--rollover", "--low", "-5", "--high", "30.5", "--comment", "Камера 7", "--no-sync-clock",
                      "--passwords", passwordFile("read=abc\nfull=12345678\n")});
    QCOMPARE(run.status, 0);
    // Only one logger was named, so the tool must print exactly one line, and that line starts
    // with the ROM.
    QCOMPARE(run.out.count(QLatin1Char('\n')), 1);
    QVERIFY2(run.out.startsWith(ds1922) && run.out.contains(QStringLiteral("Миссия запущена")), qPrintable(run.out));

    // Reads the logger back with the same full password that the tool wrote to it. The password is
    // cleared again after the checks, so the other tests do not inherit it.
    Settings::instance().setPassword(TabletDevice::passwordBytes(QStringLiteral("12345678")));
    TabletDevice* device = logger(line, ds1922);
    QVERIFY(device);
    QVERIFY(device->isMissionRunning());
    QCOMPARE(device->sampleInterval(), 600);
    // The DS1922 counts one minute more, so that the wait is never shorter.
    QCOMPARE(device->startDelay(), 660);
    QVERIFY(device->isRollover());
    QCOMPARE(device->comment(), QStringLiteral("Камера 7"));
    QVERIFY(device->isPasswordEnabled());
    const TabletDevice::Range& range = device->temperatureRange();
    // Shifting each stored threshold left by thresholdShift before toValue gives degrees again.
    // The -5 and 30.5 that were asked for must come back exactly.
    QCOMPARE(range.toValue(device->temperatureThresholds().low << range.thresholdShift), -5.0);
    QCOMPARE(range.toValue(device->temperatureThresholds().high << range.thresholdShift), 30.5);
    Settings::instance().setPassword(std::nullopt);

    // The second logger was not named, so it must not have a mission.
    for (int i = 0; i < line.session->deviceCount(); ++i) {
        if (line.session->device(i)->romString() != ds1922)
            QVERIFY(!logger(line, line.session->device(i)->romString())->isMissionRunning());
    }
}

// At 16-bit resolution the DS1922's limits are half degrees: a low limit rounds up, a high one down.
void tst_KvlToolMission::limitsRoundTowardTheInside()
{
    // With --all both loggers are started, and both must round the same way. For example, 23.4
    // rises to 23.5 and 30.9 falls to 30.5, so the limits that are kept never lie outside the
    // asked range.
    MissionLine line(twoLoggers);
    const KvlToolRun run = runKvlTool(
        {"start", "--port", "sim", "--all", "--high-resolution", "--low", "23.4", "--high", "30.9", "--no-backup"});
    QCOMPARE(run.status, 0);
    // Each logger says what it will hold before the result of the writes.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two lines per logger: first the rounding notice, then the result of the writes.
    QCOMPARE(lines.size(), 2 * line.session->deviceCount());
    for (int i = 0; i < lines.size(); i += 2) {
        QVERIFY2(lines[i].endsWith(QStringLiteral(
                     "нижний предел температуры 23.4 → 23.5 °C, верхний предел температуры 30.9 → 30.5 °C")),
                 qPrintable(lines[i]));
        QVERIFY2(lines[i + 1].contains(QStringLiteral("Миссия запущена")), qPrintable(lines[i + 1]));
    }
    for (int i = 0; i < line.session->deviceCount(); ++i) {
        TabletDevice* device = logger(line, line.session->device(i)->romString());
        QVERIFY(device);
        const TabletDevice::Range& range = device->temperatureRange();
        // What is stored on each logger is the rounded pair, not the pair typed on the command
        // line.
        QCOMPARE(range.thresholdValue(device->temperatureThresholds().low), 23.5);
        QCOMPARE(range.thresholdValue(device->temperatureThresholds().high), 30.5);
    }
}

// Three separate tool runs share one line, so each run finds the state the previous one left.
void tst_KvlToolMission::startsStopsAndStoresEveryLogger()
{
    MissionLine line(twoLoggers);
    // Without --rom every logger is meant only when --all says so.
    const KvlToolRun unnamed = runKvlTool({"start", "--port", "sim", "--no-backup"});
    // Status 2 with nothing on stdout marks an argument error. Status 1, as in refusedByTheLogger,
    // marks a refusal after the line was reached.
    QCOMPARE(unnamed.status, 2);
    QVERIFY(unnamed.out.isEmpty());
    const KvlToolRun started = runKvlTool({"start", "--port", "sim", "--all", "--no-backup"});
    QCOMPARE(started.status, 0);
    QCOMPARE(started.out.count(QStringLiteral("Миссия запущена")), 2);
    for (int i = 0; i < 2; ++i)
        QVERIFY(logger(line, line.session->device(i)->romString())->isMissionRunning());

    const KvlToolRun stopped = runKvlTool({"stop", "--port", "sim", "--all"});
    QCOMPARE(stopped.status, 0);
    QCOMPARE(stopped.out.count(QStringLiteral("Миссия остановлена")), 2);

    const KvlToolRun stored = runKvlTool({"store", "--port", "sim", "--all"});
    QCOMPARE(stored.status, 0);
    QCOMPARE(stored.out.count(QStringLiteral("Консервация выполнена")), 2);
    for (int i = 0; i < 2; ++i) {
        TabletDevice* device = logger(line, line.session->device(i)->romString());
        QVERIFY(!device->isMissionRunning());
        // Storing ends the mission and also stops the logger's clock.
        QVERIFY(device->isClockStopped());
    }
}

// Options that parse well but that each logger rejects give status 1, with one message per logger
// on stdout. A ROM that is not on the line is reported on stderr instead.
void tst_KvlToolMission::refusedByTheLogger()
{
    MissionLine line(twoLoggers);
    // The DS1925 takes no humidity; the DS1922L has no humidity channel either.
    const KvlToolRun humidity
        = runKvlTool({"start", "--port", "sim", "--all", "--channels", "humidity", "--no-backup"});
    QCOMPARE(humidity.status, 1);
    QCOMPARE(humidity.out.count(QStringLiteral("Регистратор измеряет только температуру")), 2);

    // 99999999 is a valid number for the parser, but it is beyond the delay each logger accepts,
    // so the refusal comes from the logger check.
    const KvlToolRun tooLate = runKvlTool({"start", "--port", "sim", "--all", "--delay", "99999999", "--no-backup"});
    QCOMPARE(tooLate.status, 1);
    QCOMPARE(tooLate.out.count(QStringLiteral("Задержка запуска миссии должна быть")), 2);

    const KvlToolRun missing = runKvlTool({"stop", "--port", "sim", "--rom", "0123456789ABCDEF"});
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.out.isEmpty());
    QVERIFY(missing.err.contains(QStringLiteral("no logger 0123456789ABCDEF")));
}

void tst_KvlToolMission::badArguments_data()
{
    // Each row must fail before any logger is touched. A non-empty passwords value becomes a
    // --passwords file in badArguments.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("passwords");
    QTest::newRow("interval not a number") << QStringList{"start", "--interval", "five"} << QByteArray();
    QTest::newRow("delay and at") << QStringList{"start", "--delay", "5", "--at", "2024-05-02T10:00"} << QByteArray();
    QTest::newRow("bad at") << QStringList{"start", "--at", "tomorrow"} << QByteArray();
    QTest::newRow("bad channels") << QStringList{"start", "--channels", "pressure"} << QByteArray();
    QTest::newRow("humidity above 100") << QStringList{"start", "--humidity-high", "120"} << QByteArray();
    QTest::newRow("start option on stop") << QStringList{"stop", "--interval", "60"} << QByteArray();
    QTest::newRow("file name") << QStringList{"store", "x.kvl"} << QByteArray();
    QTest::newRow("read without full") << QStringList{"start"} << QByteArray("read=abc\n");
    QTest::newRow("9 characters") << QStringList{"start"} << QByteArray("read=abc\nfull=123456789\n");
    QTest::newRow("empty password") << QStringList{"start"} << QByteArray("read=\nfull=1\n");
    QTest::newRow("unknown key") << QStringList{"start"} << QByteArray("pin=1\n");
    QTest::newRow("full password that means none")
        << QStringList{"start"} << QStringLiteral("read=abc\nfull=яяяяяяяя\n").toUtf8();
    QTest::newRow("read password that means none")
        << QStringList{"start"} << QStringLiteral("read=яяяяяяяя\nfull=abc\n").toUtf8();
    QTest::newRow("mission passwords on stop") << QStringList{"stop"} << QByteArray("read=1\nfull=2\n");
    // Every logger only when asked for by name: an empty shell variable is no ROM.
    QTest::newRow("empty rom") << QStringList{"start", "--rom", ""} << QByteArray();
    QTest::newRow("rom too short") << QStringList{"stop", "--rom", "A1"} << QByteArray();
    QTest::newRow("rom not hexadecimal") << QStringList{"store", "--rom", "000000192 5A1410"} << QByteArray();
    QTest::newRow("rom and all") << QStringList{"stop", "--rom", "0123456789ABCDEF", "--all"} << QByteArray();
}

// Adds --port sim, and adds --all unless the row names a ROM. That way the only fault in each run
// is the row's own.
void tst_KvlToolMission::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, passwords);
    MissionLine line(twoLoggers);
    arguments << QStringLiteral("--port") << QStringLiteral("sim");
    if (!arguments.contains(QStringLiteral("--rom")))
        arguments << QStringLiteral("--all");
    if (!passwords.isEmpty())
        arguments << QStringLiteral("--passwords") << passwordFile(passwords);
    const KvlToolRun run = runKvlTool(arguments);
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    // A password never appears in a message.
    QVERIFY(!run.err.contains(QLatin1String("123456789")));
    // Only the first device is checked: nothing may have started a mission on it.
    QVERIFY(!logger(line, line.session->device(0)->romString())->isMissionRunning());
}

// A password file that is not exactly what it says never starts a mission: no cut, no skipped
// line, nothing that is not a regular file or standard input.
void tst_KvlToolMission::refusedPasswordFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("path"); // instead of a file with the content
    // The explicit length of 28 keeps the embedded NUL and the bytes after it. The count is 10
    // bytes for "access=1", the NUL and its newline, then 9 for the read= line and 9 for the full=
    // line.
    QTest::newRow("NUL before read=") << QByteArray("access=1\0\nread=abc\nfull=def\n", 28) << QString();
    QTest::newRow("NUL inside full=") << QByteArray("read=abc\nfull=de\0f\n", 20) << QString();
    // A 5000-character line must be refused as a whole, never cut short and then read as a valid
    // line.
    QTest::newRow("long access= line") << "access=" + QByteArray(5000, 'x') + "\nread=abc\nfull=def\n" << QString();
    QTest::newRow("access= of 9 characters") << QByteArray("access=123456789\n") << QString();
    QTest::newRow("not UTF-8") << QByteArray("read=caf\xe9\nfull=abc\n") << QString();
    // 70000 newlines put the file over 64 KiB before any key appears, so it must be refused on
    // size alone.
    QTest::newRow("over 64 KiB") << QByteArray(70000, '\n') + "read=abc\nfull=def\n" << QString();
    QTest::newRow("repeated full=") << QByteArray("read=abc\nfull=def\nfull=ghi\n") << QString();
    // In these rows the path column replaces the content. "fifo" is a marker that the test turns
    // into a real FIFO in m_dir.
    QTest::newRow("device") << QByteArray() << QStringLiteral("/dev/zero");
    QTest::newRow("FIFO") << QByteArray() << QStringLiteral("fifo");
    QTest::newRow("folder") << QByteArray() << QStringLiteral("/");
    QTest::newRow("empty name") << QByteArray() << QString("");
}

void tst_KvlToolMission::refusedPasswordFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, path);
    MissionLine line(twoLoggers);
    // The old entry is removed first so that mkfifo does not fail on an existing name. The test
    // requires mkfifo to return 0.
    if (path == QLatin1String("fifo")) {
        path = m_dir.filePath(QStringLiteral("fifo"));
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (path.isNull()) {
        path = passwordFile(content);
    }
    const KvlToolRun run = runKvlTool({"start", "--port", "sim", "--all", "--no-backup", "--passwords", path});
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    // Our own message, naming the line where there is one; never the command-line parser's.
    QVERIFY2(run.err.startsWith(QLatin1String("kvltool: password line"))
                 || run.err.startsWith(QLatin1String("kvltool: the password file"))
                 || run.err.startsWith(QLatin1String("kvltool: --passwords needs a file name")),
             qPrintable(run.err));
    // The read password "abc" from the rows must never be echoed in the error.
    QVERIFY(!run.err.contains(QLatin1String("abc")));
    QVERIFY(!logger(line, line.session->device(0)->romString())->isMissionRunning());
}

// A full= line far into the file reaches the logger whole: the one the user keeps opens it.
void tst_KvlToolMission::passwordFileIsReadWhole()
{
    MissionLine line(twoLoggers);
    // Chooses the DS1925 by model name at whichever index it has.
    const QString ds1925 = line.session->device(0)->modelName().contains(QLatin1String("1925"))
        ? line.session->device(0)->romString()
        : line.session->device(1)->romString();
    // 4090 newlines plus the 9 bytes of "read=abc\n" put full= at byte 4099, past the first 4096
    // bytes of the file.
    const QByteArray text = QByteArray(4090, '\n') + "read=abc\nfull=12345678\n";
    const KvlToolRun run
        = runKvlTool({"start", "--port", "sim", "--rom", ds1925, "--no-backup", "--passwords", passwordFile(text)});
    QCOMPARE(run.status, 0);
    // A cut password does not stop the mission; the whole one does.
    QCOMPARE(
        runKvlTool({"stop", "--port", "sim", "--rom", ds1925, "--passwords", passwordFile("access=1234\n")}).status, 1);
    // The same 4090-line padding places the access= line past byte 4096 too, so stopping only
    // succeeds if that line is read in full.
    const QByteArray stopWith = QByteArray(4090, '\n') + "access=12345678\n";
    const KvlToolRun stopped
        = runKvlTool({"stop", "--port", "sim", "--rom", ds1925, "--passwords", passwordFile(stopWith)});
    QCOMPARE(stopped.status, 0);
    QVERIFY2(stopped.out.contains(QStringLiteral("Миссия остановлена")), qPrintable(stopped.out));
}

// A logger lost from the line is a line fault, not a password.
void tst_KvlToolMission::lineFaultIsNamed()
{
    // The scenario's fault setting removes the logger from the line partway through the exchange.
    // The stop must end with status 1 and report a communication error ending in "(no presence)",
    // not a password problem.
    const ScenarioLine line(R"({"clock": "2024-05-01T12:00:00Z", "loggers": [
        {"model": "DS1922L", "serial": "0000001922A1", "faults": {"liftAfterBytes": 12}}]})");
    const KvlToolRun run = runKvlTool({"stop", "--port", "sim", "--all"});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.out.endsWith(QStringLiteral(": Ошибка связи с регистратором (no presence)\n")), qPrintable(run.out));
}

// --port names the line of this run only: the session opens it, nothing goes into the environment.
void tst_KvlToolMission::portIsGivenToTheSession()
{
    MissionLine line(twoLoggers);
    // The variable is unset first, so the check after the run shows that the tool itself did not
    // set it.
    qunsetenv("KVMORVANE_PORT");
    const KvlToolRun stored = runKvlTool({"store", "--port", "sim", "--all"});
    QCOMPARE(stored.status, 0);
    QCOMPARE(stored.out.count(QStringLiteral("Консервация выполнена")), 2);
    QVERIFY(!qEnvironmentVariableIsSet("KVMORVANE_PORT"));

    // Without --port, this run gets no port from the previous run and fails as an argument error.
    const KvlToolRun unnamed = runKvlTool({"store", "--all"});
    QCOMPARE(unnamed.status, 2);
    QVERIFY(unnamed.err.contains(QStringLiteral("no port")));
}

QTEST_GUILESS_MAIN(tst_KvlToolMission)
#include "tst_KvlToolMission.moc"
