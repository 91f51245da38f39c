#include "DeviceAnswers.h"
#include "core/DisplayFormat.h"
#include "core/Settings.h"
#include "data/CsvTable.h"
#include "data/KvlFile.h"
#include "data/KvlFormat.h"
#include "data/TabletDevice_Data.h"
#include "format/Windows1251.h"
#include "kvltool/KvlTool.h"
#include "onewire/OneWirePort.h"
#include "onewire/TabletDeviceFactory.h"
#include "sim/SimPort.h"

#include <QtTest>

#include <ctime>
#include <memory>
#include <sys/stat.h>

// KVL files and CSV tables of the real logger families, through their models.
//
// Reference files in tests/data/data/:
// - <name>.kvl: one logger of each family read from the simulated line of loggers.json (virtual
//   clock) and renamed after its model. To make them again:
//     TZ=UTC build/bin/kvltool read --port sim:tests/data/data/loggers.json --out /tmp/ref --format kvl
// - <name>.csv: the CSV table of <name>.kvl in degrees Celsius with 2 decimals, saved at
//   2021-09-01 08:30:00, in UTC. To write them again from the current code, run this test with
//   KV_WRITE_REFERENCES=1 (cd build && KV_WRITE_REFERENCES=1 ctest -R data_tst_LoggerFiles) and
//   review the difference.
class tst_LoggerFiles : public QObject
{
    Q_OBJECT

    static QString reference(const QString& name) { return qEnvironmentVariable("KV_TEST_DATA") + "/data/" + name; }

    static QByteArray readBytes(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs kvltool and hands back its exit status; what it writes on standard error goes to `errors`.
    static int runTool(const QStringList& arguments, QString* errors)
    {
        QString printed;
        QTextStream printedStream(&printed);
        QTextStream errorStream(errors);
        return KvlTool(printedStream, errorStream).run(arguments);
    }

    QString writeScenario(const QString& name, const QByteArray& json)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(json) == json.size() ? path : QString();
    }

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        OneWirePort::addBackend(SimPort::backend());
        // The references hold local times as written in UTC.
        qputenv("TZ", "UTC");
        tzset();
    }

    void families_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("model");
        QTest::newRow("DS1921G") << "ds1921g" << 0x21 << "KV-1G (DS1921G-F5)";
        QTest::newRow("DS1923") << "ds1923" << 0x41 << "KV-2V (DS1923-F5)";
        QTest::newRow("DS1925") << "ds1925" << 0x53 << "VA-5V (DS1925L-F5)";
    }

    // Opening a reference file and saving it again gives the same bytes: the same ROM code and
    // the same image, enciphered the same way.
    void families()
    {
        QFETCH(QString, name);
        QFETCH(int, family);
        QFETCH(QString, model);
        const QString kvl = reference(name + ".kvl");

        RomCode rom;
        QByteArray image;
        QCOMPARE(readKvl(kvl, &rom, &image), 1);
        QCOMPARE(int(rom.value(0)), family);

        const std::unique_ptr<TabletDevice_Data> snapshot(loadKvl(kvl));
        QVERIFY(snapshot);
        QCOMPARE(snapshot->modelName(), model);
        QCOMPARE(snapshot->rom, rom);
        QCOMPARE(snapshot->memoryImage(), image);

        // The snapshot answers as the model decoding the same image, and so does a snapshot of it.
        const std::unique_ptr<TabletDevice> decoded(TabletDeviceFactory::create(rom, image));
        QVERIFY(decoded);
        DeviceAnswers::compareAnswers(*decoded, *snapshot);
        DeviceAnswers::compareAnswers(*snapshot, TabletDevice_Data(snapshot.get()));

        const QString copy = m_dir.filePath(name + ".kvl");
        QCOMPARE(snapshot->saveKvl(copy), QString());
        QCOMPARE(readBytes(copy), readBytes(kvl));

        temperatureFormat().setUnit(0);
        temperatureFormat().setDecimals(2);
        humidityFormat().setDecimals(2);
        const QByteArray table = toWindows1251(CsvTable::text(*snapshot, QDateTime(QDate(2021, 9, 1), QTime(8, 30))));
        const QString csv = reference(name + ".csv");
        if (qEnvironmentVariableIsSet("KV_WRITE_REFERENCES")) {
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(table);
            qInfo("Info: wrote %s", qPrintable(csv));
        }
        QCOMPARE(fromWindows1251(table), fromWindows1251(readBytes(csv)));
        QCOMPARE(table, readBytes(csv));
    }

    // An image shorter than its model needs, down to none, is no KVL file for any reader.
    void imagesShorterThanTheirModelNeedsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kept"); // bytes kept; negative: bytes cut off the end
        for (const QString name : {"ds1921g", "ds1923", "ds1925"}) {
            QTest::newRow(qPrintable(name + ", empty")) << name << 0;
            QTest::newRow(qPrintable(name + ", one block")) << name << 16;
            QTest::newRow(qPrintable(name + ", registers only")) << name << 0x300;
            QTest::newRow(qPrintable(name + ", two blocks short")) << name << -32;
        }
    }

    void imagesShorterThanTheirModelNeedsAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(int, kept);
        RomCode rom;
        QByteArray image;
        QCOMPARE(readKvl(reference(name + ".kvl"), &rom, &image), 1);
        const QString file = m_dir.filePath(name + "-short.kvl");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(
            KvlFormat::encode(image.left(kept >= 0 ? kept : image.size() + kept), rom, Settings::instance().kvlKey()));
        out.close();

        QCOMPARE(readKvl(file), 0);
        QVERIFY(!loadKvl(file));
        QString printed;
        QString errors;
        QTextStream printedStream(&printed);
        QTextStream errorStream(&errors);
        KvlTool tool(printedStream, errorStream);
        QCOMPARE(tool.run({"check", file}), 1);
        QCOMPARE(printed, file + "\tINVALID\n");
        printed.clear();
        QCOMPARE(tool.run({"info", file}), 1);
        QCOMPARE(errors, file + ": not a valid KVL file\n");
        QCOMPARE(tool.run({"convert", "--csv", "--out", m_dir.filePath("short-out"), file}), 1);
        QCOMPARE(printed, name + "-short.kvl\tФайл не распознан.\n");
    }

    // Samples without a sample interval would all carry one time: the file is damaged.
    void zeroSampleIntervalIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rateAddress");
        QTest::addColumn<int>("rateBytes");
        QTest::newRow("DS1921G") << "ds1921g" << 0x20D << 1;
        QTest::newRow("DS1923") << "ds1923" << 0x206 << 2;
        QTest::newRow("DS1925") << "ds1925" << 0x206 << 2;
    }

    void zeroSampleIntervalIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(int, rateAddress);
        QFETCH(int, rateBytes);
        RomCode rom;
        QByteArray image;
        QCOMPARE(readKvl(reference(name + ".kvl"), &rom, &image), 1);
        const std::unique_ptr<TabletDevice_Data> original(loadKvl(reference(name + ".kvl")));
        QVERIFY(original && original->missionSampleCount() > 0);
        image.replace(rateAddress, rateBytes, QByteArray(rateBytes, '\0'));
        const QString file = m_dir.filePath(name + "-rate0.kvl");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(KvlFormat::encode(image, rom, Settings::instance().kvlKey()));
        out.close();

        QString reason;
        QVERIFY(!loadKvl(file, &reason));
        QCOMPARE(reason, QStringLiteral("damaged (samples with a sample interval of 0)"));
        QString errors;
        QCOMPARE(runTool({"info", file}, &errors), 1);
        QCOMPARE(errors, file + ": " + reason + "\n");
    }

    // A calibration record that would move the log by tens of degrees is left out, and every
    // reader says so.
    void damagedCalibrationIsReportedNotApplied()
    {
        const QString scenario = m_dir.filePath("damaged.json");
        QFile file(scenario);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"clock": "2024-05-01T10:00:00Z", "loggers": [
            {"model": "DS1922L", "serial": "0000001922A1", "temperature": 21.0, "calibration": "3DC0 3E00 8340 BF00",
             "mission": {"started": -3600, "rate": 10}}]})");
        file.close();
        const QString out = m_dir.filePath("damaged");
        QString printed;
        QString errors;
        QTextStream printedStream(&printed);
        QTextStream errorStream(&errors);
        KvlTool tool(printedStream, errorStream);
        QCOMPARE(tool.run({"read", "--port", "sim:" + scenario, "--out", out, "--format", "kvl"}), 0);
        const QString kvl = printed.trimmed();

        printed.clear();
        errors.clear();
        QCOMPARE(tool.run({"info", "--json", kvl}), 0);
        QCOMPARE(errors, kvl + ": " + TabletDevice::calibrationDamagedText() + "\n");
        const QJsonObject json = QJsonDocument::fromJson(printed.toUtf8()).object();
        QVERIFY(json.value("isCalibrationDamaged").toBool());
        const QJsonArray values = json.value("channels").toArray().at(0).toObject().value("values").toArray();
        QCOMPARE(values.size(), 7);
        for (const QJsonValue& value : values)
            QCOMPARE(value.toDouble(), 21.0);

        const std::unique_ptr<TabletDevice_Data> snapshot(loadKvl(kvl));
        QVERIFY(snapshot && snapshot->isCalibrationDamaged());
        QCOMPARE(TabletDevice_Data(snapshot.get()).isCalibrationDamaged(), true);
    }

    // A scenario kvltool cannot open is reported with its file, field and reason.
    void readOfABadScenarioNamesTheField()
    {
        const QString scenario = writeScenario(
            "bad.json", R"({"loggers": [{"model": "DS1925", "serial": "7", "memory": {"0x7FFFFFFF": "00"}}]})");
        QVERIFY(!scenario.isEmpty());
        QString errors;
        QCOMPARE(runTool({"read", "--port", "sim:" + scenario, "--out", m_dir.filePath("bad")}, &errors), 1);
        QCOMPARE(errors,
                 "kvltool: " + scenario
                     + ": DS1925 7: \"memory.0x7FFFFFFF\": the address must be a number from 0 to 129535\n");
    }

    // A scenario that is no regular file is refused at once, never read without end.
    void scenarioThatIsNoFileIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("found");
        QTest::newRow("FIFO") << "fifo"
                              << "a FIFO";
        QTest::newRow("link to a FIFO") << "link"
                                        << "a FIFO";
        QTest::newRow("device") << "/dev/zero"
                                << "a device";
        QTest::newRow("folder") << "/"
                                << "a folder";
    }

    void scenarioThatIsNoFileIsRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, found);
        const QString fifo = m_dir.filePath("scenario.fifo");
        if (!QFile::exists(fifo)) {
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, m_dir.filePath("scenario.link")));
        }
        if (path == "fifo" || path == "link")
            path = m_dir.filePath("scenario." + path);
        QString errors;
        QCOMPARE(runTool({"read", "--port", "sim:" + path, "--out", m_dir.path()}, &errors), 1);
        QCOMPARE(errors, "kvltool: cannot read " + path + ": not a regular file but " + found + "\n");
    }

    // A failed read says what failed: a line fault is no password.
    void readFailureNamesItsCause_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<QString>("message");
        QTest::newRow("logger gone at once")
            << QByteArray(R"("liftAfterBytes": 12)") << ": cannot read the logger (no presence)\n";
        QTest::newRow("every page fails its CRC")
            << QByteArray(R"("crcErrorEvery": 1)")
            << ": cannot read the logger: its answers fail their check (it may be protected by a password)\n";
        QTest::newRow("logger gone while its log is read")
            << QByteArray(R"("liftAfterBytes": 200)") << ": the memory read failed (no presence)\n";
    }

    void readFailureNamesItsCause()
    {
        QFETCH(QByteArray, faults);
        QFETCH(QString, message);
        // One file per row: a simulated line is built once per port text.
        const QString scenario = writeScenario(
            QString::fromLatin1(QTest::currentDataTag()) + ".json",
            R"({"clock": "2024-05-01T12:00:00Z", "loggers": [{"model": "DS1922L", "serial": "0000001922A1",
                "mission": {"started": -3600, "rate": 10}, "faults": {)"
                + faults + "}}]}");
        QVERIFY(!scenario.isEmpty());
        QString errors;
        QCOMPARE(runTool({"read", "--port", "sim:" + scenario, "--out", m_dir.filePath("faults")}, &errors), 1);
        QVERIFY2(errors.endsWith(message), qPrintable(errors));
    }

    // kvltool reads the simulated line, saves each logger under its serial number (a second
    // read beside the first gets "_2") and shows the saved mission.
    void kvltoolReadsTheLine()
    {
        const QString out = m_dir.filePath("read");
        const QStringList read{"read",     "--port", "sim:" + reference("loggers.json"), "--out", out,
                               "--format", "csv,kvl"};
        QString printed;
        QString progress;
        QTextStream printedStream(&printed);
        QTextStream progressStream(&progress);
        QCOMPARE(KvlTool(printedStream, progressStream).run(read), 0);
        QCOMPARE(printed,
                 QStringList({out + "/9A00000019230C41.kvl", out + "/9A00000019230C41.csv",
                              out + "/E40000001921C121.kvl", out + "/E40000001921C121.csv",
                              out + "/0200000019250B53.kvl", out + "/0200000019250B53.csv", ""})
                     .join('\n'));
        QVERIFY(progress.contains("E40000001921C121 (KV-1G (DS1921G-F5)): 100%\n"));

        printed.clear();
        QCOMPARE(KvlTool(printedStream, progressStream).run(read), 0);
        QVERIFY(printed.contains(out + "/E40000001921C121_2.kvl\n" + out + "/E40000001921C121_2.csv\n"));

        printed.clear();
        QCOMPARE(KvlTool(printedStream, progressStream).run({"info", "--json", out + "/E40000001921C121.kvl"}), 0);
        const QJsonObject json = QJsonDocument::fromJson(printed.toUtf8()).object();
        QCOMPARE(json.value("modelName").toString(), QStringLiteral("KV-1G (DS1921G-F5)"));
        QCOMPARE(json.value("isMissionRunning").toBool(), true);
        QVERIFY(json.value("missionSampleCount").toInt() > 0);
        QCOMPARE(json.value("channels").toArray().at(0).toObject().value("values").toArray().size(),
                 json.value("missionSampleCount").toInt());
    }

    // The line's diagnostics stay off the standard error unless --verbose asks for them.
    void kvltoolIsQuietUnlessVerbose()
    {
        static QStringList written;
        written.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { written.append(text); });
        QStringList read{"read",     "--port", "sim:" + reference("loggers.json"), "--out", m_dir.filePath("quiet"),
                         "--format", "kvl"};
        QString printed;
        QString progress;
        QTextStream printedStream(&printed);
        QTextStream progressStream(&progress);
        const int quietStatus = KvlTool(printedStream, progressStream).run(read);
        const QStringList quiet = written;
        read.append("--verbose");
        const int verboseStatus = KvlTool(printedStream, progressStream).run(read);
        qInstallMessageHandler(previous);
        QCOMPARE(quietStatus, 0);
        QCOMPARE(verboseStatus, 0);
        QCOMPARE(quiet, QStringList());
        QVERIFY2(written.contains("Info: OverDrive on"), qPrintable(written.join('|')));
    }
};

QTEST_GUILESS_MAIN(tst_LoggerFiles)
#include "tst_LoggerFiles.moc"
