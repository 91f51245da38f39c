#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "data/KvlFile.h"
#include "onewire/OneWirePort.h"
#include "sim/SimPort.h"
#include "tests/support/FileBytes.h"
#include "tests/support/KvlToolRun.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

// kvltool's archive commands and the files kvltool saves, against the SQLite archive of the
// test's own home folder.
class tst_KvlToolArchive : public QObject
{
    Q_OBJECT

    static QString reference(const QString& name) { return qEnvironmentVariable("KV_TEST_DATA") + "/data/" + name; }

    static QJsonArray listed(const QStringList& filters = {})
    {
        const KvlToolRun run = runKvlTool(QStringList{"archive", "list", "--json"} + filters);
        if (run.status != 0)
            qWarning() << run.err;
        return QJsonDocument::fromJson(run.out.toUtf8()).array();
    }

    static QStringList pathsOf(const QJsonArray& readings)
    {
        QStringList paths;
        for (const QJsonValue& reading : readings) {
            for (const QJsonValue& path : reading.toObject().value("paths").toArray())
                paths << path.toString();
        }
        paths.sort();
        return paths;
    }

    static void setArchive(const QMap<QString, QString>& values)
    {
        QSettings ini(ProgramSettings().filePath(), QSettings::IniFormat);
        ini.remove(QStringLiteral("archive"));
        for (auto it = values.begin(); it != values.end(); ++it)
            ini.setValue(QStringLiteral("archive/") + it.key(), it.value());
    }

    QTemporaryDir m_dir;

    // The archive starts empty for every test.
    void clearArchive()
    {
        setArchive({});
        QFile::remove(Settings::homeFolder() + QStringLiteral("/archive.sqlite"));
        QFile::remove(Settings::homeFolder() + QStringLiteral("/archive-spool.sqlite"));
    }

    // A folder of the three reference files, one in a subfolder, a damaged copy and a text file.
    QString importFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("import"));
        if (QFile::exists(folder))
            return folder;
        [&] {
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
            QVERIFY(QFile::copy(reference("ds1921g.kvl"), folder + QStringLiteral("/ds1921g.kvl")));
            QVERIFY(QFile::copy(reference("ds1923.kvl"), folder + QStringLiteral("/ds1923.kvl")));
            QVERIFY(QFile::copy(reference("ds1925.kvl"), folder + QStringLiteral("/sub/ds1925.kvl")));
            QByteArray damaged = readBytes(reference("ds1923.kvl"));
            damaged[40] = char(damaged[40] ^ 0x10);
            writeBytes(folder + QStringLiteral("/damaged.kvl"), damaged);
            writeBytes(folder + QStringLiteral("/sub/notes.txt"), "not a logger file\n");
        }();
        return folder;
    }

private slots:
    void initTestCase()
    {
        OneWirePort::addBackend(SimPort::backend());
        qputenv("TZ", "UTC");
    }

    void init() { clearArchive(); }

    // Each logger kvltool read saves is in the archive; the same images read again are the
    // same readings with a second path each.
    void readLeavesItsReadingsInTheArchive()
    {
        const QString first = m_dir.filePath(QStringLiteral("read1"));
        const QString second = m_dir.filePath(QStringLiteral("read2"));
        for (const QString& out : {first, second}) {
            const KvlToolRun run = runKvlTool(
                {"read", "--port", "sim:" + reference("loggers.json"), "--out", out, "--format", "kvl,csv"});
            QCOMPARE(run.status, 0);
            QVERIFY2(!run.err.contains(QLatin1String("not archived")), qPrintable(run.err));
        }
        const QJsonArray readings = listed();
        QCOMPARE(readings.size(), 3);
        QStringList expected;
        for (const char* rom : {"9A00000019230C41", "E40000001921C121", "0200000019250B53"})
            expected << first + "/" + rom + ".kvl" << second + "/" + rom + ".kvl";
        expected.sort();
        QCOMPARE(pathsOf(readings), expected);
        for (const QJsonValue& value : readings) {
            const QJsonObject reading = value.toObject();
            QVERIFY(reading.value("id").toInt() > 0);
            QCOMPARE(reading.value("source").toString(), QStringLiteral("kvltool"));
            QVERIFY(reading.value("savedAt").toString().startsWith(QDate::currentDate().toString(Qt::ISODate)));
        }
        const QJsonObject ds1921 = listed({"--serial", "1921c1"}).at(0).toObject();
        QCOMPARE(ds1921.value("rom").toString(), QStringLiteral("E40000001921C121"));
        QCOMPARE(ds1921.value("model").toString(), QStringLiteral("KV-1G (DS1921G-F5)"));
        QCOMPARE(ds1921.value("comment").toString(), QStringLiteral("Склад \"Север\""));
    }

    // Import takes folders with their subfolders, reports a bad file and goes on; a second
    // import finds every reading known.
    void importSkipsBadFiles()
    {
        const QString folder = importFolder();
        KvlToolRun run = runKvlTool({"archive", "import", folder});
        QCOMPARE(run.status, 1);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.at(0).startsWith(folder + "/damaged.kvl\tINVALID\t"));
        QVERIFY(lines.at(1).startsWith(folder + "/ds1921g.kvl\tIMPORTED\t"));
        QVERIFY(lines.at(2).startsWith(folder + "/ds1923.kvl\tIMPORTED\t"));
        QVERIFY(lines.at(3).startsWith(folder + "/sub/ds1925.kvl\tIMPORTED\t"));
        QVERIFY(lines.at(4).startsWith(folder + "/sub/notes.txt\tINVALID\t"));
        QCOMPARE(listed().size(), 3);
        QCOMPARE(listed().at(0).toObject().value("source").toString(), QStringLiteral("import"));

        run = runKvlTool({"archive", "import", folder + "/ds1923.kvl", folder + "/sub/ds1925.kvl"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count(QStringLiteral("\tKNOWN\t")), 2);
        QCOMPARE(runKvlTool({"archive", "import", m_dir.filePath("missing.kvl")}).out,
                 m_dir.filePath("missing.kvl") + "\tUNREADABLE\tcannot be opened (No such file or directory)\n");
    }

    void listFilters_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("roms");
        const QStringList all{"0200000019250B53", "9A00000019230C41", "E40000001921C121"};
        QTest::newRow("none") << QStringList() << all;
        QTest::newRow("serial part") << QStringList{"--serial", "19230c"} << QStringList{"9A00000019230C41"};
        // The order the device list does not show finds nothing.
        QTest::newRow("serial the other way") << QStringList{"--serial", "41 0C"} << QStringList();
        QTest::newRow("serial reversed") << QStringList{"--serial", "410C2319"} << QStringList();
        QTest::newRow("model") << QStringList{"--model", "KV-1G (DS1921G-F5)"} << QStringList{"E40000001921C121"};
        QTest::newRow("comment part") << QStringList{"--comment", "теплица"} << QStringList{"9A00000019230C41"};
        QTest::newRow("from a later day") << QStringList{"--from", "2021-09-01"} << QStringList();
        QTest::newRow("up to the day") << QStringList{"--to", "2021-08-31"} << all;
        QTest::newRow("before the missions") << QStringList{"--to", "2021-08-31T08:00"} << QStringList();
        QTest::newRow("within the day") << QStringList{"--from", "2021-08-31T11:00", "--to", "2021-08-31T11:30:00"}
                                        << all;
    }

    void listFilters()
    {
        QFETCH(QStringList, filters);
        QFETCH(QStringList, roms);
        QCOMPARE(runKvlTool({"archive", "import", importFolder()}).status, 1);
        QStringList found;
        for (const QJsonValue& reading : listed(filters))
            found << reading.toObject().value("rom").toString();
        found.sort();
        QCOMPARE(found, roms);
    }

    // Alarm yes and no split the readings; the text list has one line per reading.
    void listByAlarm()
    {
        QCOMPARE(runKvlTool({"archive", "import", importFolder()}).status, 1);
        const int alarmed = listed({"--alarm", "yes"}).size();
        QCOMPARE(alarmed + listed({"--alarm", "no"}).size(), 3);
        const KvlToolRun text = runKvlTool({"archive", "list", "--serial", "E4"});
        QCOMPARE(text.status, 0);
        const QStringList fields = text.out.chopped(1).split('\t');
        QCOMPARE(fields.size(), 7);
        QCOMPARE(fields.at(1), QStringLiteral("E40000001921C121"));
        QCOMPARE(fields.at(6), importFolder() + "/ds1921g.kvl");
    }

    // Export writes the stored bytes; remove drops the reading and leaves its files; check
    // finds a reading whose stored bytes were changed.
    void exportRemoveAndCheck()
    {
        QCOMPARE(runKvlTool({"archive", "import", importFolder()}).status, 1);
        const QString id = QString::number(listed({"--serial", "E4"}).at(0).toObject().value("id").toInt());
        const QString copy = m_dir.filePath(QStringLiteral("copy.kvl"));
        KvlToolRun run = runKvlTool({"archive", "export", id, copy});
        QCOMPARE(run.status, 0);
        QCOMPARE(readBytes(copy), readBytes(reference("ds1921g.kvl")));
        QCOMPARE(pathsOf(listed({"--serial", "E4"})), (QStringList{copy, importFolder() + "/ds1921g.kvl"}));
        QCOMPARE(runKvlTool({"archive", "check"}).status, 0);

        run = runKvlTool({"archive", "remove", id});
        QCOMPARE(run.status, 0);
        QCOMPARE(listed().size(), 2);
        QVERIFY(QFile::exists(copy));
        for (const QStringList& again : {QStringList{"remove", id}, QStringList{"export", id, copy}}) {
            run = runKvlTool(QStringList{"archive"} + again);
            QCOMPARE(run.status, 1);
            QCOMPARE(run.err, QStringLiteral("kvltool: no reading %1 in the archive\n").arg(id));
        }

        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
            db.setDatabaseName(Settings::homeFolder() + QStringLiteral("/archive.sqlite"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("SELECT reading_id, kvl FROM reading_kvl LIMIT 1")) && query.next());
            const qint64 tampered = query.value(0).toLongLong();
            QByteArray bytes = query.value(1).toByteArray();
            bytes[40] = char(bytes[40] ^ 0x10);
            QVERIFY(query.prepare(QStringLiteral("UPDATE reading_kvl SET kvl = ? WHERE reading_id = ?")));
            query.addBindValue(bytes);
            query.addBindValue(tampered);
            QVERIFY(query.exec());
            db.close();
            run = runKvlTool({"archive", "check"});
            QCOMPARE(run.status, 1);
            QVERIFY2(run.out.startsWith(QString::number(tampered) + "\tINVALID\t"), qPrintable(run.out));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    }

    // Switched off: the commands say so and read saves its files alone. Unreachable: read
    // still saves, the readings wait in the spool and sync delivers them once it is back.
    void offAndUnreachable()
    {
        const QStringList read{"read", "--port", "sim:" + reference("loggers.json"), "--format", "kvl"};
        setArchive({{"engine", "off"}});
        KvlToolRun run = runKvlTool({"archive", "list"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("kvltool: the archive is switched off (KVMorvane.ini, [archive])\n"));
        QCOMPARE(runKvlTool(read + QStringList{"--out", m_dir.filePath("off")}).status, 0);
        QVERIFY(!QFile::exists(Settings::homeFolder() + QStringLiteral("/archive.sqlite")));

        setArchive({{"engine", "postgresql"}, {"host", m_dir.filePath("no-server")}, {"dbname", "kv"}});
        run = runKvlTool({"archive", "list"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("kvltool: the archive cannot be reached: ")), qPrintable(run.err));
        run = runKvlTool(read + QStringList{"--out", m_dir.filePath("down")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count('\n'), 3);

        setArchive({});
        run = runKvlTool({"archive", "sync"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("delivered 3, waiting 0\n"));
        QCOMPARE(pathsOf(listed()).size(), 3);
        QVERIFY(pathsOf(listed()).at(0).startsWith(m_dir.filePath("down") + "/"));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no action") << QStringList{"archive"};
        QTest::newRow("unknown action") << QStringList{"archive", "purge"};
        QTest::newRow("list with a path") << QStringList{"archive", "list", "x"};
        QTest::newRow("alarm maybe") << QStringList{"archive", "list", "--alarm", "maybe"};
        QTest::newRow("bad date") << QStringList{"archive", "list", "--from", "2024-13-01"};
        QTest::newRow("from after to") << QStringList{"archive", "list", "--from", "2024-02-01", "--to", "2024-01-31"};
        QTest::newRow("export without file") << QStringList{"archive", "export", "1"};
        QTest::newRow("export of no id") << QStringList{"archive", "export", "x1", "f.kvl"};
        QTest::newRow("remove zero") << QStringList{"archive", "remove", "0"};
        QTest::newRow("import nothing") << QStringList{"archive", "import"};
        QTest::newRow("check with a path") << QStringList{"archive", "check", "x"};
    }

    void badArguments()
    {
        QFETCH(QStringList, arguments);
        const KvlToolRun run = runKvlTool(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.endsWith(QStringLiteral("Try 'kvltool --help'.\n")));
    }
};

QTEST_GUILESS_MAIN(tst_KvlToolArchive)
#include "tst_KvlToolArchive.moc"
