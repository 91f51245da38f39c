/*
 * Tests the kvltool command-line program on KVL files of a fake logger family that is registered
 * here. initTestCase builds, once, a temporary folder holding two good files, a damaged copy and a
 * text file; every later slot reads those paths from the members it fills in. Each test runs a
 * subcommand through runKvlTool and checks the exit status, standard output, standard error and
 * the files written. The statuses follow one pattern: 0 when everything succeeds, 1 when any file
 * fails, 2 when the arguments are refused. Each convert test writes into its own folder under
 * m_dir, and the folder test reruns into the same folder to reach the skip and overwrite paths.
 */
#include "core/ProgramVersion.h"
#include "core/Settings.h"
#include "data/TabletDevice_Data.h"
#include "onewire/OneWirePort.h"
#include "onewire/TabletDeviceFactory.h"
#include "sim/SimPort.h"
#include "tests/support/FakeLogger.h"
#include "tests/support/KvlToolRun.h"

#include <QtTest>

// Static registration runs before any slot, so files whose ROM carries FakeFamily can be decoded
// as FakeLogger when kvltool reads them.
static RegisterTabletDeviceFactory<FakeLogger> registerFake(FakeLogger::FakeFamily);

// The kvltool subcommands on files of a fake logger family; reading real loggers from the
// simulated line is checked in tst_LoggerFiles.
class tst_KvlTool : public QObject
{
    Q_OBJECT

    static void writeBytes(const QString& fileName, const QByteArray& bytes)
    {
        QFile file(fileName);
        // QVERIFY inside this void helper only returns from the helper when it fails; the calling
        // slot carries on with the next step.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray readBytes(const QString& fileName)
    {
        QFile file(fileName);
        // A missing or unreadable file yields an empty array, so later contains/startsWith checks
        // fail instead of throwing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // All inputs and outputs live here and are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_in;
    QString m_good;
    QString m_damaged;
    QString m_text;

private slots:
    // A folder with two good files, a damaged one and a text file.
    void initTestCase()
    {
        // Without the simulated backend, "--port sim" in the bad-argument rows would be refused
        // for the wrong reason.
        OneWirePort::addBackend(SimPort::backend());
        m_in = m_dir.filePath(QStringLiteral("in"));
        QVERIFY(QDir().mkpath(m_in));
        FakeLogger logger(FakeLogger::makeRom(FakeLogger::FakeFamily, 0x112233));
        m_good = m_in + QStringLiteral("/a.kvl");
        // saveKvl reports success as an empty error string; this file keeps the fake's default
        // three samples, the count the JSON test expects.
        QCOMPARE(TabletDevice_Data(&logger).saveKvl(m_good), QString());
        // b.kvl differs only in its sample count, so a folder holds two distinct good files.
        logger.fields.missionSampleCount = 2;
        QCOMPARE(TabletDevice_Data(&logger).saveKvl(m_in + QStringLiteral("/b.kvl")), QString());
        m_damaged = m_in + QStringLiteral("/c.kvl");
        QByteArray bytes = readBytes(m_good);
        // Flipping one bit of a good file gives one that the checks report as not a valid KVL
        // file.
        bytes[5] = char(bytes[5] ^ 0x40);
        writeBytes(m_damaged, bytes);
        m_text = m_in + QStringLiteral("/notes.txt");
        // A non-KVL file in the folder shows how each command treats unrecognised input: check
        // lists it as INVALID, while converting the folder leaves it out.
        writeBytes(m_text, "not a logger file\n");
    }

    void badArguments_data()
    {
        // Every row must end with status 2, print nothing on standard output, and put on standard
        // error a message that starts with "kvltool: " and ends with the help hint.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown command") << QStringList{"list"};
        QTest::newRow("check without path") << QStringList{"check"};
        QTest::newRow("unknown option") << QStringList{"check", "--fast", "x"};
        QTest::newRow("info without file") << QStringList{"info", "--json"};
        QTest::newRow("info with two files") << QStringList{"info", "a", "b"};
        QTest::newRow("convert without format") << QStringList{"convert", "x"};
        QTest::newRow("bad language") << QStringList{"convert", "--pdf", "--lang", "de", "x"};
        // --overwrite and --skip exclude each other, even though each is valid alone.
        QTest::newRow("overwrite and skip") << QStringList{"convert", "--csv", "--overwrite", "--skip", "x"};
        QTest::newRow("bad unit") << QStringList{"convert", "--csv", "--unit", "R", "x"};
        QTest::newRow("bad precision") << QStringList{"convert", "--csv", "--precision", "5", "x"};
        QTest::newRow("convert without path") << QStringList{"convert", "--csv"};
        QTest::newRow("read unknown format") << QStringList{"read", "--port", "sim", "--format", "xls"};
        // A format list made only of separators names no format, so it is refused like an unknown
        // one.
        QTest::newRow("read to no format") << QStringList{"read", "--port", "sim", "--format", ","};
        QTest::newRow("read unknown port") << QStringList{"read", "--port", "com1"};
    }

    void badArguments()
    {
        QFETCH(QStringList, arguments);
        const KvlToolRun result = runKvlTool(arguments);
        QCOMPARE(result.status, 2);
        QVERIFY(result.out.isEmpty());
        QVERIFY(result.err.startsWith(QStringLiteral("kvltool: ")));
        QVERIFY(result.err.endsWith(QStringLiteral("Try 'kvltool --help'.\n")));
    }

    void helpDescribesEveryCommand()
    {
        const KvlToolRun result = runKvlTool({QStringLiteral("--help")});
        QCOMPARE(result.status, 0);
        // Each command must appear at the start of a help line indented by two spaces and followed
        // by a space, which keeps a word inside a description from matching.
        for (const char* command : {"check", "info", "convert", "read"})
            QVERIFY(result.out.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))));
    }

    // The build's version and the one the program writes into its settings and files must agree.
    void versionIsTheProgramVersion()
    {
        const KvlToolRun result = runKvlTool({QStringLiteral("--version")});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, QStringLiteral("kvltool %1\n").arg(kProgramVersion));
    }

    void checkFolderListsEveryFile()
    {
        const KvlToolRun result = runKvlTool({QStringLiteral("check"), m_in});
        // Status is 1 because c.kvl and notes.txt fail; the lines come in name order as path, tab,
        // verdict.
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out,
                 QStringLiteral("%1/a.kvl\tOK\n%1/b.kvl\tOK\n%1/c.kvl\tINVALID\n%1/notes.txt\tINVALID\n").arg(m_in));
    }

    void checkOfGoodFilesSucceeds()
    {
        const KvlToolRun result = runKvlTool({QStringLiteral("check"), m_good, m_in + QStringLiteral("/b.kvl")});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out.count(QStringLiteral("\tOK\n")), 2);
        // A single missing file makes the whole run fail even when the other file is good.
        QCOMPARE(runKvlTool({QStringLiteral("check"), m_good, m_dir.filePath(QStringLiteral("missing.kvl"))}).status,
                 1);
    }

    void infoJsonNamesFieldsAfterTheDeviceInterface()
    {
        const KvlToolRun result = runKvlTool({QStringLiteral("info"), QStringLiteral("--json"), m_good});
        QCOMPARE(result.status, 0);
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(result.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);

        // A fresh fake built with the same ROM gives the expected values without reopening the
        // file.
        const FakeLogger logger(FakeLogger::makeRom(FakeLogger::FakeFamily, 0x112233));
        QCOMPARE(json.value("rom").toString(), logger.romString());
        QCOMPARE(json.value("modelName").toString(), logger.fields.modelName);
        QCOMPARE(json.value("missionSampleCount").toInt(), 3);
        QCOMPARE(json.value("deviceTime").toString(), QStringLiteral("2021-08-31T14:05:09"));
        // A field with no value is left out of the JSON rather than written as null.
        QVERIFY(json.value("clockSetTime").isUndefined());
        QCOMPARE(json.value("temperatureThresholds").toObject(), (QJsonObject{{"low", 84}, {"high", 140}}));
        QCOMPARE(json.value("temperatureRange").toObject(),
                 (QJsonObject{{"min", -40.0}, {"max", 85.0}, {"step", 0.5}}));
        QCOMPARE(json.value("isWritable").toBool(), true);
        QCOMPARE(json.value("comment").toString(), logger.fields.comment);
        QCOMPARE(json.value("histogramBins").toArray().at(1).toArray(), (QJsonArray{24.0, 32.0}));
        QCOMPARE(json.value("alarmStamps").toArray().size(), 6);
        // The image is written as hex, compared against QByteArray::toHex, which uses lowercase
        // digits.
        QCOMPARE(json.value("memoryImage").toString(), QString::fromLatin1(logger.image.toHex()));

        const QJsonArray channels = json.value("channels").toArray();
        QCOMPARE(channels.size(), 2);
        const QJsonObject temperature = channels.at(0).toObject();
        QCOMPARE(temperature.value("name").toString(), QStringLiteral("Температурные замеры"));
        QCOMPARE(temperature.value("kind").toInt(), 1);
        QCOMPARE(temperature.value("values").toArray(), (QJsonArray{23.5, 24.0, 31.0}));
        for (const char* key : {"lowThreshold", "highThreshold", "minimum", "maximum", "average", "lowViolations",
                                "highViolations", "longestLowRun", "longestHighRun", "totalLowRun", "totalHighRun"})
            QVERIFY2(temperature.contains(QLatin1String(key)), key);
        // Of the values 23.5, 24 and 31, exactly one breaks the high threshold.
        QCOMPARE(temperature.value("highViolations").toInt(), 1);
    }

    void infoTextHasOneLinePerValue()
    {
        const KvlToolRun result = runKvlTool({QStringLiteral("info"), m_good});
        QCOMPARE(result.status, 0);
        const QStringList lines = result.out.split(QLatin1Char('\n'));
        // The text form flattens the JSON: nested keys are joined with dots, array items get [i],
        // and number arrays are space-separated with whole values shown without a fraction (24,
        // not 24.0).
        QVERIFY(lines.contains(QStringLiteral("modelName: KV-2H (DS1923-F5)")));
        QVERIFY(lines.contains(QStringLiteral("temperatureRange.step: 0.5")));
        QVERIFY(lines.contains(QStringLiteral("channels[0].values: 23.5 24 31")));
        // Histogram bins are consecutive pairs: bin 0 is 22 to 24 and bin 1, in the JSON test, is
        // 24 to 32.
        QVERIFY(lines.contains(QStringLiteral("histogramBins[0]: 22 24")));
        QVERIFY(lines.contains(QStringLiteral("startDelay: 60")));
    }

    void infoOfBadFilesFails()
    {
        const KvlToolRun damagedResult = runKvlTool({QStringLiteral("info"), m_damaged});
        QCOMPARE(damagedResult.status, 1);
        QCOMPARE(damagedResult.err, m_damaged + QStringLiteral(": not a valid KVL file\n"));
        const QString missing = m_dir.filePath(QStringLiteral("missing.kvl"));
        // A missing file gets a different message from a damaged one, each prefixed with the path.
        QCOMPARE(runKvlTool({QStringLiteral("info"), missing}).err, missing + QStringLiteral(": cannot be opened\n"));
    }

    void convertFolderWritesTablesOfGoodFiles()
    {
        const QString out = m_dir.filePath(QStringLiteral("out"));
        const QStringList arguments{QStringLiteral("convert"), QStringLiteral("--csv"), QStringLiteral("--out"), out,
                                    m_in};
        KvlToolRun result = runKvlTool(arguments);
        QCOMPARE(result.status, 0);
        // Converting a folder lists only the files it converted: the damaged c.kvl and notes.txt
        // are omitted and the status is still 0.
        QCOMPARE(result.out, QStringLiteral("a.kvl\tCSV\nb.kvl\tCSV\n"));
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"a.csv", "b.csv"}));
        // Unit and precision of the settings: Celsius with 4 decimals.
        QVERIFY(readBytes(out + QStringLiteral("/a.csv")).contains("\n30.08.2021 10:00:00;23,5000\n"));

        // The same run again leaves the existing tables alone and marks each one "(пропуск)".
        result = runKvlTool(arguments);
        QCOMPARE(result.out, QStringLiteral("a.kvl\tCSV(пропуск)\nb.kvl\tCSV(пропуск)\n"));
        // With --overwrite each table is replaced and marked "(замена)". In Kelvin with one
        // decimal, 23.5 plus 273.15 gives 296.65, which is written with a decimal comma as 296,6.
        result = runKvlTool(QStringList(arguments)
                            << QStringLiteral("--overwrite") << QStringLiteral("--unit") << QStringLiteral("K")
                            << QStringLiteral("--precision") << QStringLiteral("1"));
        QCOMPARE(result.out, QStringLiteral("a.kvl\tCSV(замена)\nb.kvl\tCSV(замена)\n"));
        QVERIFY(readBytes(out + QStringLiteral("/a.csv")).contains("\n30.08.2021 10:00:00;296,6\n"));
    }

    void convertWritesReportsAndTables()
    {
        const QString out = m_dir.filePath(QStringLiteral("reports"));
        const KvlToolRun result = runKvlTool({QStringLiteral("convert"), QStringLiteral("--pdf"),
                                              QStringLiteral("--csv"), QStringLiteral("--lang"), QStringLiteral("en"),
                                              QStringLiteral("--mono"), QStringLiteral("--out"), out, m_good});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, QStringLiteral("a.kvl\tPDF CSV\n"));
        // The report is checked only for a PDF header, not for its contents.
        QVERIFY(readBytes(out + QStringLiteral("/a.pdf")).startsWith("%PDF-"));
        // The CSV table begins with an empty line and then a "//" comment line.
        QVERIFY(readBytes(out + QStringLiteral("/a.csv")).startsWith("\n// "));

        const KvlToolRun again
            = runKvlTool({QStringLiteral("convert"), QStringLiteral("--pdf"), QStringLiteral("--csv"),
                          QStringLiteral("--overwrite"), QStringLiteral("--out"), out, m_good});
        // The second run drops --lang and --mono; the output format is "PDF(замена) CSV(замена)"
        // with the two formats separated by a space.
        QCOMPARE(again.out, QStringLiteral("a.kvl\tPDF(замена) CSV(замена)\n"));
    }

    void convertNamesFilesOfARelativeFolderAlone()
    {
        const QString previous = QDir::currentPath();
        // The working directory is restored before any comparison, so a failing QCOMPARE cannot
        // leave later slots running in m_dir.
        QDir::setCurrent(m_dir.path());
        const KvlToolRun result
            = runKvlTool({QStringLiteral("convert"), QStringLiteral("--csv"), QStringLiteral("--out"),
                          QStringLiteral("relative"), QStringLiteral("in")});
        QDir::setCurrent(previous);
        // With a relative input folder, the listing shows bare file names.
        QCOMPARE(result.out, QStringLiteral("a.kvl\tCSV\nb.kvl\tCSV\n"));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("relative/a.csv"))));
    }

    void convertReportsAFileChosenOnItsOwn()
    {
        const QString out = m_dir.filePath(QStringLiteral("single"));
        const KvlToolRun result = runKvlTool(
            {QStringLiteral("convert"), QStringLiteral("--csv"), QStringLiteral("--out"), out, m_text, m_good});
        QCOMPARE(result.status, 1);
        // A file named on its own that is not recognised is reported and turns the status to 1.
        // The following file is still converted, and the lines follow argument order.
        QCOMPARE(result.out, QStringLiteral("notes.txt\tФайл не распознан.\na.kvl\tCSV\n"));
    }

    void convertThatCannotWriteSaysSo()
    {
        const QString out = m_dir.filePath(QStringLiteral("blocked"));
        // A folder where a.csv should go makes the write fail even with --overwrite, and the
        // failure shows as "(ошибка)" with status 1.
        QVERIFY(QDir().mkpath(out + QStringLiteral("/a.csv"))); // a folder where the table should go
        const KvlToolRun result = runKvlTool({QStringLiteral("convert"), QStringLiteral("--csv"),
                                              QStringLiteral("--overwrite"), QStringLiteral("--out"), out, m_good});
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out, QStringLiteral("a.kvl\tCSV(ошибка)\n"));
    }
};

// Runs the slots under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(tst_KvlTool)
#include "tst_KvlTool.moc"
